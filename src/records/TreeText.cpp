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

// The point's letters at to; the count written (none for the pass point).
std::size_t PutPoint(char* to, std::uint16_t point) {
  if ((point & kPointMask) == kNoMove) return 0;
  to[0] = static_cast<char>('a' + (point & 0xFF));
  to[1] = static_cast<char>('a' + (point >> 8));
  return 2;
}

// One node appended in place, each property in one piece: a tree of many thousands of nodes
// builds no string per node.
void AppendNode(std::string& out, const TSequence* n, bool isRoot) {
  char item[8];
  if (!isRoot) {
    std::size_t k = 0;
    item[k++] = ';';
    if (n->Point != 0xFFFF) {
      item[k++] = (n->Flags & sfBlack) ? 'B' : 'W';
      item[k++] = '[';
      k += PutPoint(item + k, n->Point);
      item[k++] = ']';
    }
    out.append(item, k);
  }
  for (const auto& s : n->Setup) {
    item[0] = 'A';
    item[1] = s.Value == 1 ? 'B' : s.Value == 2 ? 'W' : 'E';
    item[2] = '[';
    std::size_t k = 3 + PutPoint(item + 3, s.Point);
    item[k++] = ']';
    out.append(item, k);
  }
  if (!n->Comment.empty()) out.append("C[").append(n->Comment).append("]");
  if (!n->NodeName.empty()) out.append("N[").append(n->NodeName).append("]");
}

}  // namespace

std::string SgfTreeText(const TSequence* root) {
  std::string out;
  AppendSgfTreeText(out, root);
  return out;
}

void AppendSgfTreeText(std::string& out, const TSequence* root) {
  if (!root) return;
  // Walked through the parent links: down the first children, then up to the next sibling;
  // a node with more than one child puts each of them in parentheses.
  const auto branches = [](const TSequence* n) { return n->FirstChild->NextSibling != nullptr; };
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
    if (n == root) return;
    n = n->NextSibling;
    out += '(';
    AppendNode(out, n, false);
  }
}

}  // namespace kessaro
