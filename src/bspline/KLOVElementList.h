#pragma once

#include <algorithm>
#include <type_traits>

#include "base/KLOVMorph.h"
#include "base/KLOVStreamFormatter.h"
#include "core/KLOVDynamicArray.h"

namespace klov::detail {

/// What the concrete polygons and nets have in common: `Interface` over a shared array of points or of rows. `List`
/// is the concrete class, which names itself in `kName`.
template <class List, class Interface, class Element>
class ElementList : public Interface {
 public:
  using value_type = Element;
  static constexpr int kDimension = Element::kDimension;

  ElementList() = default;

  /// Shares the array's elements.
  ElementList(const KLOVDynamicArray<Element>& elements) : _elements(elements) {}

  /// `n` copies of `fill`. Copies of a row share its points.
  ElementList(int n, const Element& fill) : _elements(n, fill) {}

  int size() const final { return _elements.Count(); }

  /// An index outside the list reports a failed check and gives a spare element.
  const Element& operator[](int i) const { return _elements[i]; }
  Element& operator[](int i) { return _elements[i]; }

  const Element* begin() const { return _elements.begin(); }
  Element* begin() { return _elements.begin(); }
  const Element* end() const { return _elements.end(); }
  Element* end() { return _elements.end(); }

  /// The array behind the list.
  const KLOVDynamicArray<Element>& array() const { return _elements; }
  KLOVDynamicArray<Element>& array() { return _elements; }

  bool frontGrow(int n) final { return grow(0, n); }
  bool endGrow(int n) final { return grow(size(), n); }
  bool frontShrink(int n) final { return shrink(0, n); }
  bool endShrink(int n) final { return n < 1 || shrink(std::max(size() - n, 0), n); }
  void reverse() final { _elements.Reverse(); }

  void Transform(const KLOVAffine<kDimension>& affine) {
    for (Element& element : _elements) element.Transform(affine);
  }
  void Transform(const KLOVMorph<kDimension>& morph, bool isVector) {
    for (Element& element : _elements) element.Transform(morph, isVector);
  }

  /// A list that shares nothing with this one, and no two of whose rows share their points.
  [[nodiscard]] List Copy() const {
    List copy(_elements.Copy());
    copy.Detach();
    return copy;
  }

  /// Takes storage of its own wherever it is shared, so that an edit reaches no other holder and no other row.
  void Detach() {
    _elements.Detach();
    if constexpr (kHoldsRows) {
      for (Element& row : _elements) row.Detach();
    }
  }

  void Dump(KLOVStreamFormatter& out) const override {
    out << "#";
    out.line(List::kName, " : ", size());
    const KLOVStreamFormatter::Indent indent(out);
    Interface::Dump(out);
  }

 private:
  static constexpr bool kHoldsRows = !std::is_base_of_v<KLOVPoint, Element>;

  bool grow(int at, int n) {
    if (!_elements.InsertAt(at, Element(), n)) return false;
    if constexpr (kHoldsRows) {
      for (int i = 0; i < n; ++i) _elements[at + i].Detach();
    }
    return true;
  }

  bool shrink(int at, int n) {
    _elements.RemoveAt(at, n);
    return true;
  }

  KLOVDynamicArray<Element> _elements;
};

}  // namespace klov::detail
