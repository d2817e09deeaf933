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

// The tree's text gathers in a small buffer, appended to the output in pieces: a node of a
// move alone, the bulk of any game, costs a few stores.
class TTextBuffer {
 public:
  explicit TTextBuffer(std::string& out) : out_(out) {}
  ~TTextBuffer() { Flush(); }
  TTextBuffer(const TTextBuffer&) = delete;
  TTextBuffer& operator=(const TTextBuffer&) = delete;

  void Put(char c) {
    Room();
    buffer_[k_++] = c;
  }

  void Node(const TSequence* n, bool isRoot) {
    Room();
    if (!isRoot) {
      buffer_[k_++] = ';';
      if (n->Point != 0xFFFF) {
        buffer_[k_++] = (n->Flags & sfBlack) ? 'B' : 'W';
        buffer_[k_++] = '[';
        k_ += PutPoint(buffer_ + k_, n->Point);
        buffer_[k_++] = ']';
      }
    }
    if (n->Setup.empty() && n->Comment.empty() && n->NodeName.empty()) return;
    Flush();
    char item[8];
    for (const auto& s : n->Setup) {
      item[0] = 'A';
      item[1] = s.Value == 1 ? 'B' : s.Value == 2 ? 'W' : 'E';
      item[2] = '[';
      std::size_t k = 3 + PutPoint(item + 3, s.Point);
      item[k++] = ']';
      out_.append(item, k);
    }
    if (!n->Comment.empty()) out_.append("C[").append(n->Comment).append("]");
    if (!n->NodeName.empty()) out_.append("N[").append(n->NodeName).append("]");
  }

 private:
  static constexpr std::size_t kSize = 2048;
  void Room() {
    if (k_ > kSize - 16) Flush();
  }
  void Flush() {
    out_.append(buffer_, k_);
    k_ = 0;
  }

  std::string& out_;
  char buffer_[kSize];
  std::size_t k_ = 0;
};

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
  TTextBuffer text(out);
  text.Node(root, true);
  const TSequence* n = root;
  while (true) {
    if (const TSequence* child = n->FirstChild) {
      if (branches(n)) text.Put('(');
      text.Node(child, false);
      n = child;
      continue;
    }
    while (n != root) {
      const TSequence* parent = n->ParentNode;
      if (branches(parent)) text.Put(')');
      if (n->NextSibling) break;
      n = parent;
    }
    if (n == root) return;
    n = n->NextSibling;
    text.Put('(');
    text.Node(n, false);
  }
}

}  // namespace kessaro
