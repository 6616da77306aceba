/*
 * Drives the client side of a SOCKS 4, 4A or 5 handshake as a state machine that takes bytes in
 * and gives bytes out, assembles received text into lines, and waits on a polled condition. A
 * caller sets the negotiator's public fields, calls Start, calls Connected once the proxy socket
 * is up, then passes every read to Received and sends whatever each call leaves in send. phase_
 * moves from 1 (method reply) to 2 (user and password reply) to 3 (connect reply), and returns to
 * 0 when the exchange is done or has failed. reply_ gathers one reply across reads, and bytes that
 * arrive after the final reply are kept in leftover_ for the user. Every failure sets ErrorCode
 * and ErrorText through Fail and returns kFailed.
 */
#include "online/uSocks.h"

#include <algorithm>
#include <exception>

#include "online/uSocketRules.h"

namespace {

// Writes the port high byte first, the network order SOCKS requests use; 0x1F90 gives 0x1F then
// 0x90.
void PutPort(std::vector<uint8_t>& out, uint16_t port) {
  out.push_back(static_cast<uint8_t>(port >> 8));
  out.push_back(static_cast<uint8_t>(port & 0xFF));
}

}  // namespace

// The eight RFC 1928 reply codes map in order onto consecutive error numbers starting at
// kSocksGeneralFailure, so code 3 gives kSocksGeneralFailure + 2 and the text at index 2; the
// tests expect 20004 to 20011 for codes 1 to 8. Received never passes the success code 0 here, and
// any value outside 1..8 becomes kSocksUnassignedError with the number in the text.
void Socks5ReplyFailure(int replyCode, int& code, std::string& text) {
  static const char* kTexts[] = {
      "general SOCKS server failure", "connection not allowed by ruleset",
      "network unreachable",          "host unreachable",
      "connection refused",           "time to live expired",
      "command not supported",        "address type not supported"};
  if (replyCode >= 1 && replyCode <= 8) {
    code = kSocksGeneralFailure + replyCode - 1;
    text = kTexts[replyCode - 1];
  } else {
    code = kSocksUnassignedError;
    text = "unassigned error #" + std::to_string(replyCode);
  }
}

// Each of the SOCKS 4 reply codes 91 to 93 gets its own error; Received handles the success code
// 90 itself, and any other value is reported as unassigned with its number.
void Socks4ReplyFailure(int replyCode, int& code, std::string& text) {
  switch (replyCode) {
    case 91:
      code = kSocksRequestRejected;
      text = "request rejected or failed";
      break;
    case 92:
      code = kSocksConnectionRefused;
      text = "connection refused";
      break;
    case 93:
      code = kSocksAuthenticationFailed;
      text = "authentification failed";
      break;
    default:
      code = kSocksUnassignedError;
      text = "unassigned error #" + std::to_string(replyCode);
  }
}

// Accepts only the exact level names and folds lower-case 4a to 4A; on false, level is left as it
// was.
bool NormalizeSocksLevel(const std::string& text, std::string& level) {
  if (text == "4" || text == "5" || text == "4A") {
    level = text;
    return true;
  }
  if (text == "4a") {
    level = "4A";
    return true;
  }
  return false;
}

// Returns the negotiator to idle and drops any partial reply, any leftover user bytes and the last
// error.
void tSocksNegotiator::Reset() {
  phase_ = 0;
  reply_.clear();
  leftover_.clear();
  ErrorCode = 0;
  ErrorText.clear();
}

// Phase 1 waits for the SOCKS 5 method reply; for SOCKS 4 and 4A, Connected moves straight to
// phase 3. In both cases Start must come before Connected.
void tSocksNegotiator::Start() {
  Reset();
  phase_ = 1;
}

// Every failure path ends here: phase 0 ends the exchange and the partial reply is dropped, while
// ErrorCode and ErrorText stay for the caller.
tSocksNegotiator::tOutcome tSocksNegotiator::Fail(int code, const std::string& text) {
  phase_ = 0;
  ErrorCode = code;
  ErrorText = text;
  reply_.clear();
  return kFailed;
}

// The SOCKS 5 greeting offers exactly one method: 2 (user name and password) when
// AuthenticateUsercode is set, else 0 (no authentication). offeredMethod_ is kept so Received can
// tell when an offered login turned out not to be needed. SOCKS 4 has no greeting, so its connect
// request goes out at once.
tSocksNegotiator::tOutcome tSocksNegotiator::Connected(std::vector<uint8_t>& send) {
  // Cleared first so that a failure in Request4 leaves nothing to send, as the unresolvable-target
  // test checks.
  send.clear();
  if (Is4()) return Request4(send);
  offeredMethod_ = AuthenticateUsercode ? 2 : 0;
  send = {5, 1, offeredMethod_};
  return kWaiting;
}

// Builds the SOCKS 4 connect request: version 4, command 1 (connect), the port, four address
// bytes, the user code and a zero byte. 4A appends the target name and another zero, so the proxy
// resolves the name.
tSocksNegotiator::tOutcome tSocksNegotiator::Request4(std::vector<uint8_t>& send) {
  phase_ = 3;
  const bool is4A = Level == "4A";
  // Usercode, host name and their zeros must fit behind the 8-byte head.
  const size_t tail = Usercode.size() + 1 + (is4A ? Addr.size() + 1 : 0);
  // The length check comes before ResolveHost is called, so an overlong request never starts a
  // lookup.
  if (tail > kSocksBufferSize - 8) return Fail(kSocksRequestTooLong, "socks request too long");
  uint32_t address = 0x01000000;  // 0.0.0.1 in network byte order, read as little-endian
  if (!is4A) {
    // ESocketException derives from std::runtime_error, so its handler must come first; in the
    // other order the generic handler would catch it too, and the text would start with Exception
    // instead.
    try {
      // Without a ResolveHost callback the address sent is 0.
      address = ResolveHost ? ResolveHost(Addr) : 0;
    } catch (const ESocketException& e) {
      return Fail(kSocksResolveFailed, "ESocketException " + std::string(e.what()));
    } catch (const std::exception& e) {
      // Any other failure of the lookup, named by the base class of the program's errors.
      return Fail(kSocksResolveFailed, "Exception " + std::string(e.what()));
    }
  }
  send = {4, 1};
  PutPort(send, TargetPort);
  // The four address bytes are copied in the order the value sits in memory, so ResolveHost has to
  // return the address already in network order; on a little-endian host, 0x0201A8C0 goes out as
  // 192, 168, 1, 2.
  const uint8_t* a = reinterpret_cast<const uint8_t*>(&address);
  send.insert(send.end(), a, a + 4);
  send.insert(send.end(), Usercode.begin(), Usercode.end());
  send.push_back(0);
  if (is4A) {
    send.insert(send.end(), Addr.begin(), Addr.end());
    send.push_back(0);
  }
  return kWaiting;
}

// Builds the SOCKS 5 connect request: version 5, command 1, reserved 0, address type 3 (domain
// name), the name's length byte, the name, then the port.
tSocksNegotiator::tOutcome tSocksNegotiator::Request5(std::vector<uint8_t>& send) {
  phase_ = 3;
  // The seven fixed bytes plus the name must fit the buffer; in the tests, a 121-character name
  // gives a 128-byte request and 122 characters fail.
  if (Addr.size() > kSocksBufferSize - 7)
    return Fail(kSocksRequestTooLong, "socks request too long");
  // The target always goes as a name, also a dotted address.
  send = {5, 1, 0, 3, static_cast<uint8_t>(Addr.size())};
  send.insert(send.end(), Addr.begin(), Addr.end());
  PutPort(send, TargetPort);
  return kWaiting;
}

// Builds the user name and password subnegotiation: version 1, then the length and bytes of the
// user code, then the length and bytes of the password.
tSocksNegotiator::tOutcome tSocksNegotiator::UsercodeRequest(std::vector<uint8_t>& send) {
  phase_ = 2;
  // socksAuthStart is reported before the length check, so a listener sees the start even when the
  // request then fails.
  if (OnAuthState) OnAuthState(socksAuthStart);
  // Both strings plus the version byte and two length bytes must fit; with the 128-byte buffer the
  // tests imply, this also keeps each single-byte length below 256.
  if (Usercode.size() + Password.size() > kSocksBufferSize - 3)
    return Fail(kSocksRequestTooLong, "socks request too long");
  send = {1, static_cast<uint8_t>(Usercode.size())};
  send.insert(send.end(), Usercode.begin(), Usercode.end());
  send.push_back(static_cast<uint8_t>(Password.size()));
  send.insert(send.end(), Password.begin(), Password.end());
  return kWaiting;
}

// Tells Received how many more bytes it may copy into reply_. A SOCKS 4 reply is exactly 8 bytes,
// so no more is taken and anything after it stays for the user. Other replies may take up to one
// byte less than kSocksBufferSize, so a SOCKS 5 read can bring extra bytes into reply_ that
// Received later moves to leftover_.
size_t tSocksNegotiator::WantBytes() const {
  const size_t limit = (phase_ == 3 && Is4()) ? 8 : kSocksBufferSize - 1;
  return reply_.size() < limit ? limit - reply_.size() : 0;
}

// Consumes one read, which may hold bytes of several replies. Returns kWaiting while more is
// expected, kSucceeded once the connect reply is accepted, and kFailed on any error; send holds
// the next request whenever one is due.
tSocksNegotiator::tOutcome tSocksNegotiator::Received(const uint8_t* data, size_t length,
                                                      std::vector<uint8_t>& send) {
  send.clear();
  while (length > 0) {
    if (phase_ == 0) {
      // Done: whatever else came belongs to the user.
      leftover_.insert(leftover_.end(), data, data + length);
      return kSucceeded;
    }
    const size_t want = WantBytes();
    if (want == 0) return Fail(kSocksAddressTypeNotSupported, "address type not supported");
    const size_t take = std::min(want, length);
    reply_.insert(reply_.end(), data, data + take);
    data += take;
    length -= take;

    const size_t count = reply_.size();
    if (phase_ == 1) {
      // SOCKS 4 never waits in phase 1, because Connected moves it to phase 3, so bytes arriving
      // here mean data came before Connected.
      if (Is4()) return Fail(kSocksLogicError, "TWSocket logic error");
      // The method reply is two bytes, the version and the chosen method; with fewer, the loop
      // ends and the next read continues filling reply_.
      if (count < 2) continue;
      const uint8_t version = reply_[0], method = reply_[1];
      reply_.clear();
      if (version != 5) return Fail(kSocksVersionError, "socks version error");
      if (method == 0) {
        // Method 0 after offering 2 means the proxy needs no login, which is reported in place of
        // the start and success states.
        if (offeredMethod_ == 2 && OnAuthState) OnAuthState(socksAuthNotRequired);
        if (Request5(send) == kFailed) return kFailed;
      } else if (method == 2) {
        if (UsercodeRequest(send) == kFailed) return kFailed;
      } else {
        return Fail(kSocksMethodNotAcceptable, "authentification method not acceptable");
      }
      // Anything after the method reply is not for this phase: the server answers requests.
      return kWaiting;
    }
    if (phase_ == 2) {
      // The version byte is checked as soon as it arrives, so a wrong first byte fails without
      // waiting for the second.
      if (reply_[0] != 1) return Fail(kSocksVersionError, "socks version error");
      if (count < 2) continue;
      // More than two bytes can only be here when the status reply and later bytes came in one
      // read. Fed byte by byte, the third byte would instead be read as the start of the connect
      // reply.
      if (count > 2) return Fail(kSocksLogicError, "too much data availaible");
      if (reply_[1] != 0) return Fail(kSocksAuthenticationFailed, "socks authentication failed");
      reply_.clear();
      if (OnAuthState) OnAuthState(socksAuthSuccess);
      if (Request5(send) == kFailed) return kFailed;
      return kWaiting;
    }
    // Phase 3: the reply to the connect request.
    if (Is4()) {
      // The SOCKS 4 reply is version 0, a code where 90 means success, then a port and an address,
      // which are not used.
      if (count < 8) continue;
      const uint8_t version = reply_[0], code = reply_[1];
      reply_.clear();
      if (version != 0) return Fail(kSocksVersionError, "socks version error");
      if (code != 90) {
        int failure = 0;
        std::string text;
        Socks4ReplyFailure(code, failure, text);
        return Fail(failure, text);
      }
      // Phase 0 makes the next pass of the loop move any remaining bytes of this read to
      // leftover_.
      phase_ = 0;
      continue;  // success; what follows is the user's
    }
    // The SOCKS 5 version and status bytes are checked as they arrive, before the full reply
    // length is known.
    if (reply_[0] != 5) return Fail(kSocksVersionError, "socks version error");
    if (count >= 2 && reply_[1] != 0) {
      int failure = 0;
      std::string text;
      Socks5ReplyFailure(reply_[1], failure, text);
      return Fail(failure, text);
    }
    if (count < 5) continue;
    const uint8_t type = reply_[3];
    // Gives the whole reply length from the address type. IPv4 (1) is 4 head bytes + 4 address
    // bytes + 2 port bytes = 10. A name (3) is 4 + 1 length byte + the name + 2, so a 3-character
    // name also gives 10. Any other type gets 5, so it is rejected just below as soon as five
    // bytes are in.
    const size_t replyLength = type == 1 ? 10 : type == 3 ? 7 + size_t(reply_[4]) : 5;
    if (count < replyLength) {
      // A bound name longer than the reply buffer can never be gathered.
      if (replyLength > kSocksBufferSize - 1)
        return Fail(kSocksAddressTypeNotSupported, "address type not supported");
      continue;
    }
    if (type != 1 && type != 3)
      return Fail(kSocksAddressTypeNotSupported, "address type not supported");
    // Bytes that came in the same read after the reply are the start of the user's data; if a
    // 12-byte read holds a 10-byte IPv4 reply, the last 2 go to leftover_.
    leftover_.assign(reply_.begin() + replyLength, reply_.end());
    reply_.clear();
    phase_ = 0;
  }
  // When a read ends exactly at the end of the final reply, the phase is already 0 and the result
  // is kSucceeded.
  return phase_ == 0 ? kSucceeded : kWaiting;
}

// Appends received bytes to the current partial line and moves it to lines_ each time it ends with
// LineEnd, which stays part of the line. With LineEdit, backspace (8) deletes the last held
// character and tab (9) is stored as a space. With LineEcho and a non-null echo, the input is
// echoed: a backspace as \b \b to erase it on a terminal, and a tab as itself.
void tLineAssembler::Add(const uint8_t* data, size_t length, std::string* echo) {
  for (size_t i = 0; i < length; ++i) {
    const char c = static_cast<char>(data[i]);
    if (LineEdit && c == 8) {
      if (!partial_.empty()) partial_.pop_back();
      if (LineEcho && echo) *echo += "\b \b";
      continue;
    }
    if (LineEcho && echo) *echo += c;
    partial_ += (LineEdit && c == 9) ? ' ' : c;
    // An empty LineEnd never completes a line, so everything stays partial until TakeAll.
    if (!LineEnd.empty() && partial_.size() >= LineEnd.size() &&
        partial_.compare(partial_.size() - LineEnd.size(), LineEnd.size(), LineEnd) == 0) {
      lines_.push_back(std::move(partial_));
      partial_.clear();
      continue;
    }
    // The limit is checked only while a line is still open, after each character. The callback
    // gets the current length and may ask for the partial line to be dropped; otherwise the line
    // keeps growing and is reported again on each further character.
    if (partial_.size() > LineLimit) {
      bool clear = false;
      if (OnLineLimitExceeded) OnLineLimitExceeded(partial_.size(), clear);
      if (clear) partial_.clear();
    }
  }
}

// Returns the oldest complete line together with its LineEnd. Lines are never empty because each
// ends with the non-empty LineEnd, so an empty result means no line is waiting.
std::string tLineAssembler::TakeLine() {
  if (lines_.empty()) return "";
  std::string line = std::move(lines_.front());
  lines_.erase(lines_.begin());
  return line;
}

// Hands out everything held, the complete lines first in arrival order and then the unfinished
// one, and empties the assembler.
std::string tLineAssembler::TakeAll() {
  std::string all;
  for (std::string& line : lines_) all += line;
  all += partial_;
  lines_.clear();
  partial_.clear();
  return all;
}

size_t tLineAssembler::Held() const {
  size_t n = partial_.size();
  for (const std::string& line : lines_) n += line.size();
  return n;
}

// Polls ready and calls pump between checks. Returns 0 once ready holds, and 12001 when the
// timeout passes or terminated reports true; a timeoutMs of 0 means no deadline. For example, with
// the clock at 1000, a 100 ms timeout and each pump adding 10, the deadline is 1100 and the
// eleventh pump brings the clock to 1110, past it.
int WaitUntilReady(const std::function<bool()>& ready, uint32_t timeoutMs,
                   const std::function<uint64_t()>& now, const std::function<void()>& pump,
                   const std::function<bool()>& terminated) {
  const uint64_t deadline = now() + timeoutMs;
  while (!ready()) {
    // Only a clock strictly after the deadline ends the wait, so a clock exactly at the deadline
    // still allows one more pump.
    if (timeoutMs != 0 && now() > deadline) return 12001;
    // terminated may be empty; it is checked only after the timeout test.
    if (terminated && terminated()) return 12001;
    pump();
  }
  return 0;
}
