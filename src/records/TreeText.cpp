#include "records/TreeText.h"

namespace kessaro {

std::string SgfPoint(std::uint16_t point) {
  if ((point & kPointMask) == kNoMove) return "";
  return {static_cast<char>('a' + (point & 0xFF)), static_cast<char>('a' + (point >> 8))};
}

std::string SgfMove(const TSequence* node) {
  if (node->Point == 0xFFFF) return "";
  return std::string((node->Flags & sfBlack) ? "B[" : "W[") + SgfPoint(node->Point) + "]";
}

namespace {

void AppendPoint(std::string& out, std::uint16_t point) {
  if ((point & kPointMask) == kNoMove) return;
  out += static_cast<char>('a' + (point & 0xFF));
  out += static_cast<char>('a' + (point >> 8));
}

// One node appended in place: a tree of many thousands of nodes builds no string per node.
void AppendNode(std::string& out, const TSequence* n, bool isRoot) {
  if (!isRoot) {
    out += ';';
    if (n->Point != 0xFFFF) {
      out += (n->Flags & sfBlack) ? "B[" : "W[";
      AppendPoint(out, n->Point);
      out += ']';
    }
  }
  for (const auto& s : n->Setup) {
    out += s.Value == 1 ? "AB[" : s.Value == 2 ? "AW[" : "AE[";
    AppendPoint(out, s.Point);
    out += ']';
  }
  if (!n->Comment.empty()) out.append("C[").append(n->Comment).append("]");
  if (!n->NodeName.empty()) out.append("N[").append(n->NodeName).append("]");
}

}  // namespace

std::string SgfTreeText(const TSequence* root) {
  if (!root) return "";
  // Walked through the parent links: down the first children, then up to the next sibling;
  // a node with more than one child puts each of them in parentheses.
  const auto branches = [](const TSequence* n) { return n->FirstChild->NextSibling != nullptr; };
  std::string out;
  AppendNode(out, root, true);
  const TSequence* n = root;
  while (true) {
    if (const TSequence* child = n->FirstChild) {
      if (branches(n)) out += '(';
      AppendNode(out, child, false);
      n = child;
      continue;
    }
    while (n != root) {
      const TSequence* parent = n->ParentNode;
      if (branches(parent)) out += ')';
      if (n->NextSibling) break;
      n = parent;
    }
    if (n == root) return out;
    n = n->NextSibling;
    out += '(';
    AppendNode(out, n, false);
  }
}

}  // namespace kessaro
