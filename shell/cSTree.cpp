/*
 * A tree view that scans one drive's folders through Scan and adds one node per scanned record,
 * placing each node under the node of its parent record. Each node's data holds its record index
 * plus one, which lets IndexOfNode and IndexAt map a node back to its record. TreeListing walks
 * the nodes in tree order and hands their levels and expanded states, together with Scan, to the
 * free TreeListing function.
 */
#include "shell/cSTree.h"

#include "framework/Application.h"

TOrvex_STree::TOrvex_STree(TComponent* owner, TWindow* parent, int x, int y, int width,
                           int height)
    : TTreeView(owner, parent, x, y, width, height) {
  // OnRetrieve is checked at each call, so it can be set after construction.
  Scan.OnRetrieve = [this](const std::string& path) {
    if (OnRetrieve) OnRetrieve(path);
  };
}

void TOrvex_STree::SetDrive(char letter) {
  // drive_ starts as a space, so the first real letter always builds.
  if (letter == drive_) return;
  drive_ = letter;
  Build(std::string(1, letter) + ":\\");
}

void TOrvex_STree::Build(const std::string& root) {
  // Scan, nodes and built_ are all reset, so NodesBuilt counts only the nodes of this build.
  Scan.Clear();
  Clear();
  built_ = 0;
  if (!styled_) {
    // Tooltips would cover the folder names the mouse moves over.
    SetWindowLongW(Handle(), GWL_STYLE, GetWindowLongW(Handle(), GWL_STYLE) | TVS_NOTOOLTIPS);
    styled_ = true;
  }
  // Pending messages run here, before the scan holds the thread.
  Application.ProcessMessages();
  Scan.Scan(root);
  auto& records = Scan.Records();
  BeginUpdate();
  for (size_t i = 0; i < records.size(); ++i) {
    // A parent record must come before its children in Records, because its Node is read here. A
    // record whose Parent is negative goes at the root.
    HTREEITEM parent =
        records[i].Parent < 0
            ? TVI_ROOT
            : reinterpret_cast<HTREEITEM>(records[static_cast<size_t>(records[i].Parent)].Node);
    // Data holds index + 1, so that no node's data is null.
    HTREEITEM node = Add(parent, records[i].Name, reinterpret_cast<void*>(i + 1));
    records[i].Node = reinterpret_cast<intptr_t>(node);
    ++built_;
    // OnMassLoad fires once per node added, not once per build.
    if (OnMassLoad) OnMassLoad(this);
  }
  // Only the first record's node is expanded.
  if (!records.empty()) Expand(reinterpret_cast<HTREEITEM>(records[0].Node));
  EndUpdate();
}

int TOrvex_STree::IndexOfNode(HTREEITEM node) const {
  if (!node) return -1;
  const auto data = reinterpret_cast<intptr_t>(Data(node));
  // A node whose data is 0 or beyond RecordCount gives -1. Data 1 gives record 0.
  return data >= 1 && data <= RecordCount() ? static_cast<int>(data - 1) : -1;
}

int TOrvex_STree::IndexAt(int x, int y) const { return IndexOfNode(NodeAt(x, y)); }

std::vector<std::string> TOrvex_STree::TreeListing(bool visibleOnly) const {
  std::vector<tListingNode> nodes;
  // Tree order, depth first; a node is visible when every ancestor is expanded.
  std::function<void(HTREEITEM, int, bool)> walk = [&](HTREEITEM first, int level, bool visible) {
    for (HTREEITEM n = first; n; n = Next(n, TVGN_NEXT)) {
      tListingNode node;
      node.Record = IndexOfNode(n);
      node.Level = level;
      node.Expanded = Expanded(n);
      node.HasChildren = Next(n, TVGN_CHILD) != nullptr;
      node.Visible = visible;
      if (node.Record >= 0) nodes.push_back(node);
      walk(Next(n, TVGN_CHILD), level + 1, visible && node.Expanded);
    }
  };
  // The walk starts at the first root node, at level 0, counted as visible.
  walk(Next(nullptr, TVGN_ROOT), 0, true);
  return ::TreeListing(Scan, nodes, visibleOnly);
}
