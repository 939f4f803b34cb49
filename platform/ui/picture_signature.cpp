#include "platform/ui/picture_signature.h"

#include <cstring>
#include <string_view>

namespace chess::ui {

namespace {

// FNV-1a over the bytes of what is drawn: cheap enough to run every frame on a few hundred
// nodes, and any change of a drawn value changes it.
class Hasher {
  public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 1099511628211ull;
        }
    }
    void Float(float v) { Bytes(&v, sizeof v); }
    void Int(uint32_t v) { Bytes(&v, sizeof v); }
    void Text(std::string_view s) {
        Int(static_cast<uint32_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    void Rectangle(const Rect& r) {
        Float(r.x);
        Float(r.y);
        Float(r.width);
        Float(r.height);
    }
    void Colour(const Color& c) {
        Float(c.r);
        Float(c.g);
        Float(c.b);
        Float(c.a);
    }
    uint64_t Value() const { return hash_; }

  private:
    uint64_t hash_ = 14695981039346656037ull;
};

void Visit(const Node& node, float parentAlpha, Hasher& h) {
    if (!node.active)
        return;
    const float alpha = parentAlpha * node.opacity;
    if (alpha <= 0)
        return;
    // The node's place in the walk is part of the picture (drawing order).
    h.Int(0x4e6f6465u);
    h.Float(alpha);
    h.Rectangle(node.LastWorldRect());
    h.Colour(node.color);
    h.Int(node.clipChildren ? 1u : 0u);
    if (node.image) {
        h.Text(node.image->sprite);
        h.Int(node.image->preserveAspect ? 1u : 0u);
    }
    if (node.text) {
        const Text& t = *node.text;
        h.Text(node.LastDisplayedText());
        h.Float(t.fontSize * node.LastWorldScale().y);
        h.Int(static_cast<uint32_t>(t.align) | static_cast<uint32_t>(t.valign) << 4 |
              (t.wrap ? 1u << 8 : 0u) | (t.bold ? 1u << 9 : 0u));
    }
    for (size_t i = 0; i < node.ChildCount(); ++i)
        Visit(node.Child(i), alpha, h);
    h.Int(0x456e64u);  // the end of a node's children
}

}  // namespace

uint64_t PictureSignature(const Node& root) {
    Hasher h;
    Visit(root, 1, h);
    return h.Value();
}

}  // namespace chess::ui
