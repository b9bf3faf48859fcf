/*
 * Turns glTF accessors into flat tables of floats, in two phases that have to run in order.
 * CheckAccessor first walks from accessor to buffer view to buffer and proves that every byte to
 * be read lies inside its buffer, sparse indices and values included. ReadFloats then follows the
 * same indices and offsets without testing them again, so it may run only on an accessor that
 * passed, with the model unchanged in between. It fills the table from the buffer view, or with
 * zeros when there is none, and then writes the sparse elements over it. Both phases take strides
 * and element sizes from the same helpers, so the bytes checked are the bytes read.
 */
#include "formats/gltf/Accessors.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "runtime/scene/Ranges.h"

namespace gltf {
namespace {

// Gives 0 for a component type it does not know; ElementSize passes that 0 on and CheckAccessor
// turns it into an error.
std::size_t ComponentSize(int componentType) {
  switch (componentType) {
  case kComponentByte:
  case kComponentUnsignedByte: return 1;
  case kComponentShort:
  case kComponentUnsignedShort: return 2;
  case kComponentUnsignedInt:
  case kComponentFloat: return 4;
  default: return 0;
  }
}

/// Bytes of one column of a matrix element, padded to 4; for vectors the whole element.
std::size_t ColumnStride(int componentType, AccessorType type) {
  // Columns of a matrix start on multiples of 4 bytes, which matters only for small components: a
  // Mat2 of bytes has 2-byte columns kept 4 apart, and a Mat3 of shorts has 6-byte columns, where
  // (6 + 3) & ~3 gives 8. Mat4 columns hold four components, so they are a multiple of 4 already.
  const std::size_t c = ComponentSize(componentType);
  switch (type) {
  case AccessorType::Mat2: return std::max<std::size_t>(2 * c, 4);
  case AccessorType::Mat3: return (3 * c + 3) & ~std::size_t{3};
  case AccessorType::Mat4: return 4 * c;
  default: return c * static_cast<std::size_t>(ComponentCount(type));
  }
}

// A vector or scalar counts as a single column with all its components as rows, so one loop reads
// vectors and matrices alike. An Unknown type gives 0, so callers must rule it out before they
// divide by the result.
int Rows(AccessorType type) {
  switch (type) {
  case AccessorType::Mat2: return 2;
  case AccessorType::Mat3: return 3;
  case AccessorType::Mat4: return 4;
  default: return ComponentCount(type);
  }
}

// Copies multi-byte values out with memcpy because p may have any alignment. The normalized flag
// has no effect on floats.
float ReadComponent(const std::uint8_t* p, int componentType, bool normalized) {
  switch (componentType) {
  case kComponentFloat: {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
  case kComponentByte: {
    const auto v = static_cast<std::int8_t>(*p);
    // The signed range has one more negative value than positive ones: -128 / 127 is about -1.008,
    // so the clamp brings it to -1, the same as -127. Shorts get the same treatment at -32768.
    return normalized ? std::max(v / 127.0f, -1.0f) : static_cast<float>(v);
  }
  case kComponentUnsignedByte: return normalized ? *p / 255.0f : static_cast<float>(*p);
  case kComponentShort: {
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
  }
  case kComponentUnsignedShort: {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return normalized ? v / 65535.0f : static_cast<float>(v);
  }
  default: {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    // Divided as a double, since a float cannot hold 4294967295 exactly; only the quotient is
    // narrowed.
    return normalized ? static_cast<float>(v / 4294967295.0) : static_cast<float>(v);
  }
  }
}

// Any type other than the unsigned byte and short is read as four bytes, so CheckAccessor rejects
// signed and float index types before it calls this.
std::uint32_t ReadIndex(const std::uint8_t* p, int componentType) {
  switch (componentType) {
  case kComponentUnsignedByte: return *p;
  case kComponentUnsignedShort: {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  default: {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  }
}

/// Checks that `count` elements of `elementSize` bytes, `stride` apart, from byteOffset lie in
/// buffer view `view`; on success sets data to the first element.
Status CheckRange(const Model& model, const std::string& what, int view, std::size_t byteOffset,
                  std::size_t count, std::size_t elementSize, std::size_t stride, const std::uint8_t*& data) {
  if (view < 0 || static_cast<std::size_t>(view) >= model.bufferViews.size()) {
    return Error{what + ": bufferView " + std::to_string(view) + " does not exist (the file has " +
                 std::to_string(model.bufferViews.size()) + ")"};
  }
  const BufferView& bv = model.bufferViews[static_cast<std::size_t>(view)];
  if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model.buffers.size()) {
    return Error{"bufferView " + std::to_string(view) + ": buffer " + std::to_string(bv.buffer) +
                 " does not exist (the file has " + std::to_string(model.buffers.size()) + ")"};
  }
  const std::size_t bufferSize = model.buffers[static_cast<std::size_t>(bv.buffer)].data.size();
  // The offset is compared first so that the unsigned subtraction cannot wrap round. Adding offset
  // and length instead could overflow and let a huge length through.
  if (bv.byteOffset > bufferSize || bv.byteLength > bufferSize - bv.byteOffset) {
    return Error{"bufferView " + std::to_string(view) + ": bytes " + std::to_string(bv.byteOffset) + " to " +
                 std::to_string(bv.byteOffset + bv.byteLength) + " run past the end of buffer " +
                 std::to_string(bv.buffer) + " (" + std::to_string(bufferSize) + " bytes)"};
  }
  if (count == 0) {
    return Error{what + ": count is 0"};
  }
  const std::size_t len = bv.byteLength;
  // Compares by subtraction and division, so that a large count cannot overflow a product. The
  // last element needs only its own size, not a full stride: 3 elements of 12 bytes, 16 apart, fit
  // a view of 44 bytes, as (44 - 0 - 12) / 16 = 2 covers the two steps after the first. The max
  // keeps the divisor from being 0.
  const bool fits = byteOffset <= len && elementSize <= len - byteOffset &&
                    (count - 1) <= (len - byteOffset - elementSize) / std::max<std::size_t>(stride, 1);
  if (!fits) {
    return Error{what + ": " + std::to_string(count) + " elements of " + std::to_string(elementSize) +
                 " bytes from byte " + std::to_string(byteOffset) + (stride != elementSize ? ", " + std::to_string(stride) + " apart," : "") +
                 " run past the end of bufferView " + std::to_string(view) + " (" + std::to_string(len) + " bytes)"};
  }
  // Points into the model's own buffer, so it holds only as long as that buffer's data is neither
  // changed nor freed.
  data = model.buffers[static_cast<std::size_t>(bv.buffer)].data.data() + bv.byteOffset + byteOffset;
  return {};
}

std::size_t StrideOf(const Model& model, const Accessor& a) {
  const std::size_t element = ElementSize(a.componentType, a.type);
  // A view that does not exist has no stride; CheckRange names the fault.
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size()) return element;
  const std::size_t s = model.bufferViews[static_cast<std::size_t>(a.bufferView)].byteStride;
  // A byteStride of 0 stands for elements that follow each other without gaps.
  return s == 0 ? element : s;
}

/// Whether the elements are floats packed as the table holds them (no stride, no column padding).
bool PackedFloats(const Accessor& a, std::size_t stride) {
  // A Mat2 or Mat3 of floats goes through the component loop instead, which yields the same
  // values.
  return a.componentType == kComponentFloat && stride == static_cast<std::size_t>(ComponentCount(a.type)) * 4 &&
         a.type != AccessorType::Mat2 && a.type != AccessorType::Mat3;
}

/// Packed floats as a forward range over the bytes (which need not be aligned).
class PackedFloat {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = float;
  using difference_type = std::ptrdiff_t;
  using pointer = const float*;
  using reference = float;

  explicit PackedFloat(const std::uint8_t* at) : at(at) {}
  // Returns the float by value, because a reference to a float at an unaligned address would not
  // be valid.
  float operator*() const {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  PackedFloat& operator++() {
    at += sizeof(float);
    return *this;
  }
  PackedFloat operator++(int) {
    PackedFloat before = *this;
    ++*this;
    return before;
  }
  difference_type operator-(const PackedFloat& other) const {
    return (at - other.at) / static_cast<difference_type>(sizeof(float));
  }
  bool operator==(const PackedFloat& other) const { return at == other.at; }

private:
  const std::uint8_t* at;
};

// Writes count * ComponentCount floats to out, which must have that room. Matrices come out column
// after column with the padding dropped: in a Mat3 of bytes, column 2, row 1 is read at byte 2 * 4
// + 1 = 9 and becomes float 7 of the element.
void ReadElements(const std::uint8_t* data, std::size_t count, std::size_t stride, const Accessor& a,
                  float* out) {
  const int n = ComponentCount(a.type);
  if (PackedFloats(a, stride)) {
    std::memcpy(out, data, count * stride);
    return;
  }
  const int rows = Rows(a.type);
  const int columns = n / rows;
  const std::size_t column = ColumnStride(a.componentType, a.type);
  const std::size_t size = ComponentSize(a.componentType);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + i * stride;
    for (int c = 0; c < columns; ++c) {
      for (int r = 0; r < rows; ++r) {
        *out++ = ReadComponent(e + static_cast<std::size_t>(c) * column + static_cast<std::size_t>(r) * size,
                               a.componentType, a.normalized);
      }
    }
  }
}

} // namespace

int ComponentCount(AccessorType type) {
  switch (type) {
  case AccessorType::Scalar: return 1;
  case AccessorType::Vec2: return 2;
  case AccessorType::Vec3: return 3;
  case AccessorType::Vec4: return 4;
  case AccessorType::Mat2: return 4;
  case AccessorType::Mat3: return 9;
  case AccessorType::Mat4: return 16;
  case AccessorType::Unknown: return 0;
  }
  return 0;
}

// The size includes column padding, so a Mat3 of unsigned shorts takes 3 * 8 = 24 bytes although
// its components fill 18. The test for 0 comes first because Rows gives 0 for an Unknown type, and
// the division below it would fail.
std::size_t ElementSize(int componentType, AccessorType type) {
  if (ComponentSize(componentType) == 0 || ComponentCount(type) == 0) return 0;
  return ColumnStride(componentType, type) * static_cast<std::size_t>(ComponentCount(type) / Rows(type));
}

// Accepts an index that is out of range and then leaves out the name, as CheckAccessor builds the
// label before it tests the index.
std::string AccessorLabel(const Model& model, int index) {
  std::string label = "accessor " + std::to_string(index);
  if (index >= 0 && static_cast<std::size_t>(index) < model.accessors.size() &&
      !model.accessors[static_cast<std::size_t>(index)].name.empty()) {
    label += " ('" + model.accessors[static_cast<std::size_t>(index)].name + "')";
  }
  return label;
}

Status CheckAccessor(const Model& model, int index) {
  const std::string what = AccessorLabel(model, index);
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
    return Error{what + " does not exist (the file has " + std::to_string(model.accessors.size()) + ")"};
  }
  const Accessor& a = model.accessors[static_cast<std::size_t>(index)];
  const std::size_t element = ElementSize(a.componentType, a.type);
  if (element == 0) {
    return Error{what + ": unknown componentType " + std::to_string(a.componentType) + " or type"};
  }
  if (a.count == 0) {
    return Error{what + ": count is 0"};
  }
  // A negative bufferView is accepted: such an accessor starts as zeros, with or without sparse
  // elements.
  if (a.bufferView >= 0) {
    const std::size_t stride = StrideOf(model, a);
    if (stride < element) {
      return Error{what + ": byteStride " + std::to_string(stride) + " is smaller than an element (" +
                   std::to_string(element) + " bytes)"};
    }
    const std::uint8_t* data = nullptr;
    if (Status s = CheckRange(model, what, a.bufferView, a.byteOffset, a.count, element, stride, data); !s) return s;
  }
  if (a.sparse.isSparse) {
    const auto& sp = a.sparse;
    if (sp.count == 0 || sp.count > a.count) {
      return Error{what + ": sparse count " + std::to_string(sp.count) + " is not within 1 to " + std::to_string(a.count)};
    }
    const std::size_t indexSize = ComponentSize(sp.indices.componentType);
    if (sp.indices.componentType == kComponentFloat || sp.indices.componentType == kComponentByte ||
        sp.indices.componentType == kComponentShort || indexSize == 0) {
      return Error{what + ": sparse indices have componentType " + std::to_string(sp.indices.componentType) +
                   ", not an unsigned integer type"};
    }
    // Sparse indices and values are packed without gaps, so each size serves as its own stride,
    // whatever stride the base elements use.
    const std::size_t count = sp.count;
    const std::uint8_t* indices = nullptr;
    const std::uint8_t* values = nullptr;
    if (Status s = CheckRange(model, what + " sparse indices", sp.indices.bufferView, sp.indices.byteOffset,
                              count, indexSize, indexSize, indices); !s) return s;
    if (Status s = CheckRange(model, what + " sparse values", sp.values.bufferView, sp.values.byteOffset,
                              count, element, element, values); !s) return s;
    // Indices must rise strictly and stay below the accessor's count, which keeps the writes in
    // ReadFloats inside the table and rules out duplicates. The i > 0 test lets the first index be
    // 0 although previous starts there. With a count of 10, the indices 0, 4, 4 fail at the third.
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t k = ReadIndex(indices + i * indexSize, sp.indices.componentType);
      if (k >= a.count || (i > 0 && k <= previous)) {
        return Error{what + ": sparse index " + std::to_string(i) + " is " + std::to_string(k) +
                     (k >= a.count ? ", beyond the count " + std::to_string(a.count) : ", not above the one before it")};
      }
      previous = k;
    }
  }
  return {};
}

void ReadFloats(const Model& model, int index, KeyFloats& out) {
  const Accessor& a = model.accessors[static_cast<std::size_t>(index)];
  const std::size_t n = static_cast<std::size_t>(ComponentCount(a.type));
  const std::uint8_t* data = nullptr;
  if (a.bufferView >= 0) {
    const BufferView& bv = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    data = model.buffers[static_cast<std::size_t>(bv.buffer)].data.data() + bv.byteOffset + a.byteOffset;
  }
  if (data != nullptr && PackedFloats(a, StrideOf(model, a))) {
    // The common case, written into the table once: a million keys' floats are not zeroed first.
    out.clear();
    // Reserving comes before the prefault so that data() and capacity() describe the block the
    // floats will land in; the insert then fits that capacity and does not move to another block.
    out.reserve(a.count * n);
    runtime::PrefaultInRanges(out.data(), out.capacity() * sizeof(float));
    out.insert(out.end(), PackedFloat(data), PackedFloat(data + a.count * n * sizeof(float)));
  } else {
    // The zeros are the final values wherever there is no buffer view and no sparse element
    // replaces them.
    out.assign(a.count * n, 0.0f);
    if (data != nullptr) ReadElements(data, a.count, StrideOf(model, a), a, out.data());
  }
  if (a.sparse.isSparse) {
    const auto& sp = a.sparse;
    const auto& ib = model.bufferViews[static_cast<std::size_t>(sp.indices.bufferView)];
    const auto& vb = model.bufferViews[static_cast<std::size_t>(sp.values.bufferView)];
    const std::uint8_t* indices = model.buffers[static_cast<std::size_t>(ib.buffer)].data.data() + ib.byteOffset + static_cast<std::size_t>(sp.indices.byteOffset);
    const std::uint8_t* values = model.buffers[static_cast<std::size_t>(vb.buffer)].data.data() + vb.byteOffset + sp.values.byteOffset;
    const std::size_t indexSize = ComponentSize(sp.indices.componentType);
    const std::size_t element = ElementSize(a.componentType, a.type);
    // Each sparse element replaces a whole element of the table, so this has to follow the base
    // fill. With Vec3 elements, index 4 overwrites floats 12 to 14.
    for (std::size_t i = 0; i < sp.count; ++i) {
      const std::uint32_t k = ReadIndex(indices + i * indexSize, sp.indices.componentType);
      ReadElements(values + i * element, 1, element, a, out.data() + k * n);
    }
  }
}

} // namespace gltf
