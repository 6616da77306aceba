#include "online/uHttpProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/uUtil.h"

namespace {

struct UrlCase {
  const char* url;
  tUrlParts want;
};

TEST(HttpSplitUrl, Table) {
  const UrlCase cases[] = {
      {"http://www.host.example:8080/dir/page.htm?x=1",
       {"http", "", "", "www.host.example", "8080", "/dir/page.htm?x=1"}},
      {"http://joe:secret@host.example/", {"http", "joe", "secret", "host.example", "", "/"}},
      {"http://joe@host.example:81/a", {"http", "joe", "", "host.example", "81", "/a"}},
      {"ftp://host.example", {"ftp", "", "", "host.example", "", ""}},
      {"host.example/a/b", {"", "", "", "host.example", "", "/a/b"}},
      {"host.example?q=1", {"", "", "", "host.example", "", "?q=1"}},
      {"/local/path.htm", {"http", "", "", "", "", "/local/path.htm"}},
      {"//host.example/x", {"http", "", "", "host.example", "", "/x"}},
      {"HTTP:/x", {"http", "", "", "", "", "/x"}},
      {"http:page.htm", {"http", "", "", "", "", ":page.htm"}},
      {"mailto:someone@host.example", {"mailto", "someone", "", "host.example", "", ""}},
      {"http://a:b@c@host.example:9/p", {"http", "a", "b@c", "host.example", "9", "/p"}},
      {"", {"", "", "", "", "", ""}},
  };
  for (const UrlCase& c : cases) {
    tUrlParts got;
    SplitUrl(c.url, got);
    EXPECT_EQ(got.Protocol, c.want.Protocol) << c.url;
    EXPECT_EQ(got.User, c.want.User) << c.url;
    EXPECT_EQ(got.Password, c.want.Password) << c.url;
    EXPECT_EQ(got.Host, c.want.Host) << c.url;
    EXPECT_EQ(got.Port, c.want.Port) << c.url;
    EXPECT_EQ(got.Path, c.want.Path) << c.url;
  }
}

TEST(HttpTarget, DirectAndThroughProxy) {
  tHttpTarget t = ResolveHttpTarget("http://www.host.example:8080/dir/page.htm?x=1", "", "80");
  EXPECT_EQ(t.Host, "www.host.example");
  EXPECT_EQ(t.Port, "8080");
  EXPECT_EQ(t.RequestPath, "/dir/page.htm?x=1");
  EXPECT_EQ(t.DocumentName, "page.htm");

  t = ResolveHttpTarget("http://joe:pw@host.example", "", "80");
  EXPECT_EQ(t.Port, "80");
  EXPECT_EQ(t.RequestPath, "/");
  EXPECT_EQ(t.DocumentName, "document.htm");
  EXPECT_EQ(t.Username, "joe");
  EXPECT_EQ(t.Password, "pw");

  t = ResolveHttpTarget("host.example:81/a/b.htm", "proxy.example", "3128");
  EXPECT_EQ(t.Host, "proxy.example");
  EXPECT_EQ(t.Port, "3128");
  EXPECT_EQ(t.HostHeader, "host.example");
  EXPECT_EQ(t.RequestPath, "http://host.example:81/a/b.htm");
  t = ResolveHttpTarget("http://h/x", "proxy.example:8000", "3128");
  EXPECT_EQ(t.Port, "8000");
}

TEST(HttpDocumentName, Table) {
  const std::pair<const char*, const char*> cases[] = {{"/", "document.htm"},
                                                       {"/a/b.htm", "b.htm"},
                                                       {"/a/b/", "b"},
                                                       {"/a/c.cgi?x=/y", "c.cgi"},
                                                       {"", "document.htm"}};
  for (const auto& [path, name] : cases) EXPECT_EQ(DocumentNameOfPath(path), name) << path;
  EXPECT_EQ(DocumentNameOfPath("/" + std::string(300, 'n')).size(), 255u);
}

TEST(HttpNumbers, BoundedAndBadGiveMinusOne) {
  const std::pair<const char*, int64_t> cases[] = {{"123", 123},
                                                   {" 42 ", 42},
                                                   {"", -1},
                                                   {"12a", -1},
                                                   {"-5", -1},
                                                   {"999999999999999999", 999999999999999999},
                                                   {"9999999999999999999", -1},
                                                   {"0", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseHttpNumber(text), value) << text;
}

TEST(HttpBase64, KnownValues) {
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode("f"), "Zg==");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(Base64Encode("foo"), "Zm9v");
  EXPECT_EQ(Base64Encode("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(HttpRequest, LinesInOrder) {
  tHttpRequest r;
  r.Kind = kHttpPost;
  r.Path = "/cgi/x";
  r.Host = "host.example";
  r.Sender = "me@host.example";
  r.Accept = "*/*";
  r.Reference = "http://ref.example/";
  r.ContentTypePost = "application/x-www-form-urlencoded";
  r.Agent = "Mozilla/3.0 (compatible)";
  r.NoCache = true;
  r.PostSize = 12;
  r.ModifiedSince = EncodeDate(1994, 11, 6) + (8 * 3600 + 49 * 60 + 37) / 86400.0;
  r.Username = "Aladdin";
  r.Password = "open sesame";
  r.Proxy = true;
  r.ProxyUsername = "p";
  r.ProxyPassword = "q";
  r.Cookie = "a=1";
  r.RangeBegin = "10";
  const std::vector<std::string> want = {"POST /cgi/x HTTP/1.0",
                                         "From: me@host.example",
                                         "Accept: */*",
                                         "Referer: http://ref.example/",
                                         "Content-Type: application/x-www-form-urlencoded",
                                         "User-Agent: Mozilla/3.0 (compatible)",
                                         "Host: host.example",
                                         "Pragma: no-cache",
                                         "Content-Length: 12",
                                         "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT",
                                         "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==",
                                         "Proxy-Authorization: Basic cDpx",
                                         "Cookie: a=1",
                                         "Range: bytes=10-",
                                         ""};
  EXPECT_EQ(HttpRequestLines(r), want);

  tHttpRequest g;
  g.Path = "/";
  g.Host = "h";
  g.ContentTypePost = "ignored for GET";
  EXPECT_EQ(HttpRequestText(HttpRequestLines(g)), "GET / HTTP/1.0\r\nHost: h\r\n\r\n");
}

TEST(HttpRelocation, Table) {
  const char* kBase = "http://host.example:8080/dir/page.htm?q=1";
  const std::pair<const char*, const char*> cases[] = {
      {"/other.htm", "http://host.example:8080/other.htm"},
      {"next.htm", "http://host.example:8080/dir/next.htm"},
      {"http://elsewhere.example/x", "http://elsewhere.example/x"},
  };
  for (const auto& [location, want] : cases) EXPECT_EQ(RelocatedUrl(kBase, location), want);
  EXPECT_EQ(RelocatedUrl("host.example", "/a"), "http://host.example/a");
}

std::string Feed(tHttpResponseParser& p, const std::string& text, size_t step) {
  std::string body;
  p.OnDocData = [&body](const uint8_t* data, size_t length) {
    body.append(reinterpret_cast<const char*>(data), length);
  };
  for (size_t i = 0; i < text.size(); i += step) {
    const size_t n = std::min(step, text.size() - i);
    p.Feed(reinterpret_cast<const uint8_t*>(text.data() + i), n);
  }
  return body;
}

TEST(HttpResponse, StatusHeadersAndBodyWhateverTheSplit) {
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: Text/HTML\r\n"
      "Accept-Ranges: bytes\r\nContent-Range: bytes 0-4/5\r\nX-Other:value\r\n\r\nhello";
  for (size_t step : {size_t(1), size_t(3), answer.size()}) {
    tHttpResponseParser p;
    int begins = 0, ends = 0, docBegins = 0;
    std::vector<std::string> data;
    p.OnHeaderBegin = [&] { ++begins; };
    p.OnHeaderEnd = [&] { ++ends; };
    p.OnDocBegin = [&] { ++docBegins; };
    p.OnHeaderData = [&](const std::string& line) { data.push_back(line); };
    EXPECT_EQ(Feed(p, answer, step), "hello");
    EXPECT_EQ(p.ResponseStatus, 200);
    EXPECT_EQ(p.ResponseReason, "OK");
    EXPECT_EQ(p.ContentSize, 5);
    EXPECT_EQ(p.ContentKind, "text/html");
    EXPECT_EQ(p.AcceptRanges, "bytes");
    EXPECT_EQ(p.RangeBegin, "0");
    EXPECT_EQ(p.RangeEnd, "4");
    EXPECT_EQ(p.HeaderLines.size(), 6u);
    EXPECT_EQ(data.size(), 6u);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(docBegins, 1);
    EXPECT_EQ(p.BytesReceived, 5);
    EXPECT_TRUE(HttpBodyComplete(p.ContentSize, p.BytesReceived));
  }
}

TEST(HttpResponse, StatusLineTable) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"HTTP/1.1 404 Not Found", 404, "Not Found"},
      {"HTTP/1.0 302 Found", 302, "Found"},
      {"HTTP/1.0 200", 200, ""},
  };
  for (const auto& [line, status, reason] : cases) {
    tHttpResponseParser p;
    Feed(p, std::string(line) + "\r\n", 100);
    EXPECT_EQ(p.ResponseStatus, status) << line;
    EXPECT_EQ(p.ResponseReason, reason) << line;
  }
}

// What is not an answer of an HTTP/1.0 server is refused before any of it becomes a document.
TEST(HttpResponse, AnswersThatAreNotHttpAreRefused) {
  const std::tuple<std::string, const char*> cases[] = {
      {"HTTP/1.0 2x0 Odd\r\n\r\nbody", "The server's answer is not HTTP"},
      {"HTTP/1.0 20\r\n\r\nbody", "The server's answer is not HTTP"},
      {"HTTP/1.0 2000 OK\r\n\r\nbody", "The server's answer is not HTTP"},
      {"HTTP/1.0\r\n\r\nbody", "The server's answer is not HTTP"},
      {"HTTP/2 200 OK\r\n\r\nbody", "The server's answer is not HTTP"},
      {"SSH-2.0-OpenSSH_9.2\r\n", "The server's answer is not HTTP"},
      {"Content-Type: text/html\r\n\r\nbody", "The server's answer is not HTTP"},
      {"\r\nbody", "The server's answer is not HTTP"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "The server's answer is not HTTP"},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\nbody", "Unexpected HTTP status 100"},
      {"HTTP/1.0 099 Odd\r\n\r\nbody", "Unexpected HTTP status 99"},
      {"HTTP/1.0 600 Odd\r\n\r\nbody", "Unexpected HTTP status 600"},
  };
  for (const auto& [answer, message] : cases) {
    tHttpResponseParser p;
    std::string body;
    p.OnDocData = [&](const uint8_t* d, size_t n) {
      body.append(reinterpret_cast<const char*>(d), n);
    };
    try {
      p.Feed(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
      ADD_FAILURE() << "accepted: " << answer;
    } catch (const EHttpException& e) {
      EXPECT_STREQ(e.what(), message) << answer;
      EXPECT_EQ(e.ErrorCode, kHttpBadAnswer) << answer;
    }
    EXPECT_EQ(body, "") << answer;
    EXPECT_FALSE(p.DocBegun) << answer;
  }
}

// Expects Feed to raise the code; the bytes fed in pieces of step.
void ExpectRefused(tHttpResponseParser& p, const std::string& answer, size_t step, int code,
                   const std::string& message) {
  try {
    Feed(p, answer, step);
    ADD_FAILURE() << "accepted " << answer.substr(0, 60);
  } catch (const EHttpException& e) {
    EXPECT_EQ(e.what(), message);
    EXPECT_EQ(e.ErrorCode, code);
  }
}

TEST(HttpResponse, HeaderBlockIsBounded) {
  // Lines of 100 bytes each: the block may hold 65536 bytes, status line included.
  const std::string status = "HTTP/1.0 200 OK\r\n";
  const std::string line = "X-Pad: " + std::string(91, 'a') + "\r\n";
  std::string fits = status;
  while (fits.size() + line.size() + 2 <= kHttpMaxHeaderSize) fits += line;
  tHttpResponseParser p;
  EXPECT_EQ(Feed(p, fits + "\r\nok", 4096), "ok");
  tHttpResponseParser q;
  ExpectRefused(q, fits + line + "\r\nok", 4096, kHttpTooLarge, "HTTP header too long");
  EXPECT_LE(q.HeaderLines.size(), kHttpMaxHeaderSize / line.size() + 1);
}

TEST(HttpResponse, BodyIsBoundedByItsLengthAndByTheLimit) {
  tHttpResponseParser exact;
  EXPECT_EQ(Feed(exact, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 3), "hello");
  tHttpResponseParser longer;
  ExpectRefused(longer, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello, world", 3,
                kHttpBadAnswer, "The server sent more than the announced length");
  EXPECT_LE(longer.BytesReceived, 5);

  tHttpResponseParser unannounced;
  unannounced.MaxBodySize = 1000;
  EXPECT_EQ(Feed(unannounced, "HTTP/1.0 200 OK\r\n\r\n" + std::string(1000, 'x'), 300).size(),
            1000u);
  tHttpResponseParser endless;
  endless.MaxBodySize = 1000;
  ExpectRefused(endless, "HTTP/1.0 200 OK\r\n\r\n" + std::string(1001, 'x'), 300, kHttpTooLarge,
                "The document is larger than 1000 bytes");
  EXPECT_LE(endless.BytesReceived, 1000);
  // An announced length past the limit is refused before any of the body is taken.
  tHttpResponseParser announced;
  announced.MaxBodySize = 1000;
  int docs = 0;
  announced.OnDocBegin = [&] { ++docs; };
  ExpectRefused(announced, "HTTP/1.0 200 OK\r\nContent-Length: 1001\r\n\r\nx", 100, kHttpTooLarge,
                "The document is larger than 1000 bytes");
  EXPECT_EQ(docs, 0);
  // A page without header is a body like any other.
  tHttpResponseParser bare;
  bare.MaxBodySize = 10;
  ExpectRefused(bare, "<html>\r\n<body>much more</body>", 100, kHttpTooLarge,
                "The document is larger than 10 bytes");
  EXPECT_EQ(kHttpMaxDocumentSize, 100 << 20);
}

TEST(HttpResponse, DataAfterTheDeadlineEndsTheAnswer) {
  uint64_t now = 1000;
  tHttpResponseParser p;
  p.Now = [&] { return now; };
  p.Deadline = 5000;
  EXPECT_EQ(Feed(p, "HTTP/1.0 200 OK\r\n\r\nabc", 2), "abc");
  now = 5000;
  EXPECT_EQ(Feed(p, "de", 1), "de");  // the deadline itself still counts
  now = 5001;
  ExpectRefused(p, "f", 1, kHttpTimeout, "Request timed out");
  EXPECT_EQ(p.BytesReceived, 5);
}

TEST(HttpResponse, BadNumbersGiveMinusOne) {
  tHttpResponseParser p;
  Feed(p, "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\nContent-Range: bytes x\r\n",
       100);
  EXPECT_EQ(p.ContentSize, -1);
  EXPECT_EQ(p.RangeBegin, "-1");
  EXPECT_EQ(p.RangeEnd, "-1");
}

TEST(HttpResponse, ErrorStatusAsksToClose) {
  tHttpResponseParser p;
  int closes = 0;
  p.OnErrorStatus = [&] { ++closes; };
  Feed(p, "HTTP/1.1 404 Not Found\r\nServer: x\r\n", 1);
  EXPECT_GE(closes, 1);
}

TEST(HttpResponse, BodyWithoutHeader) {
  tHttpResponseParser p;
  EXPECT_EQ(Feed(p, "<html>\r\n<body>hi</body></html>\r\n", 4),
            "<html>\r\n<body>hi</body></html>\r\n");
  EXPECT_EQ(p.ContentKind, "text/html");
  EXPECT_EQ(p.ResponseStatus, 0);
}

TEST(HttpResponse, RelocationIsMadeAbsoluteAndItsBodyDropped) {
  tHttpResponseParser p;
  p.CurrentLocation = "http://127.0.0.1:8000/a/b.htm";
  EXPECT_EQ(Feed(p, "HTTP/1.0 302 Found\r\nLocation: /c.htm\r\n\r\nmoved", 2), "");
  EXPECT_TRUE(p.Relocating);
  EXPECT_TRUE(p.HeaderEnded);
  EXPECT_EQ(p.CurrentLocation, "http://127.0.0.1:8000/c.htm");
}

TEST(HttpResponse, LineLongerThanTheBufferIsRefused) {
  tHttpResponseParser p;
  // A line of 8192 characters and its LF fills the buffer exactly: still a line.
  std::string fits = "X-Long: " + std::string(kHttpReceiveBufferSize - 1 - 8, 'a') + "\n";
  EXPECT_NO_THROW(Feed(p, "HTTP/1.0 200 OK\r\n" + fits, 1000));
  tHttpResponseParser q;
  const std::string tooLong = "HTTP/1.0 200 OK\r\nX-Long: " + std::string(9000, 'a');
  try {
    Feed(q, tooLong, 700);
    FAIL() << "no exception";
  } catch (const EHttpException& e) {
    EXPECT_STREQ(e.what(), "HTTP line too long");
    EXPECT_EQ(e.ErrorCode, kHttpLineTooLong);
  }
}

TEST(HttpResponse, ShortBodyIsIncomplete) {
  EXPECT_FALSE(HttpBodyComplete(10, 9));
  EXPECT_TRUE(HttpBodyComplete(10, 10));
  EXPECT_TRUE(HttpBodyComplete(-1, 0));
}

}  // namespace
