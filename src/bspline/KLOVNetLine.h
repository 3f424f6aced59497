#pragma once

#include "base/KLOVSpareElement.h"
#include "base/gk_errmgr.h"

namespace klov::detail {

/// A row or a column of a net, read and written in place.
template <class Net>
class NetLine {
 public:
  NetLine(Net& net, bool isRow, int index) : _net(net), _isRow(isRow), _index(index) {}

  int size() const { return _isRow ? _net.columnCount() : _net.size(); }
  auto& operator[](int k) const { return _isRow ? _net[_index][k] : _net[k][_index]; }

  bool checkExists() const {
    return check(_net.isRectangular() && isIndex(_index, _isRow ? _net.size() : _net.columnCount()));
  }

  /// The line of the same direction at the far edge.
  NetLine last() const { return {_net, _isRow, (_isRow ? _net.size() : _net.columnCount()) - 1}; }

 private:
  Net& _net;
  bool _isRow;
  int _index;
};

/// Calls `visit` with every row of `net`, or with every column, in order.
template <class Net, class Visit>
void forEachLine(Net& net, bool rows, Visit visit) {
  for (int i = 0; i < (rows ? net.size() : net.columnCount()); ++i) visit(NetLine<Net>(net, rows, i));
}

}  // namespace klov::detail
