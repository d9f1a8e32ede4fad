// The nodes of a fixed page a test builds: each with a static descriptor of its role, its
// widget kind, style and value kind. Node 0 is the root; the widgets are detached and the
// property lists and cached texts freed as the page goes.
#pragma once

#include "engine/core/Memory.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StyleTable.h"

namespace vexo::test {

template <int N>
struct StaticNodes {
  toolkit::LayoutNode nodes[N]{};
  toolkit::NodeDescriptor descriptors[N]{};

  StaticNodes() = default;
  StaticNodes(const StaticNodes &) = delete;
  StaticNodes &operator=(const StaticNodes &) = delete;
  ~StaticNodes() {
    toolkit::DetachNodeWidgets(&nodes[0]);
    for (toolkit::LayoutNode &node : nodes) toolkit::FreePropertyList(node.Properties);
    for (toolkit::NodeDescriptor &d : descriptors) FreeAndClear(&d.TextCache);
  }
  void Set(int i, toolkit::WidgetKind kind, UINT32 role, UINT32 style, toolkit::ValueKind value) {
    descriptors[i] = {toolkit::kDescriptorStaticItem, role};
    nodes[i].Descriptor = &descriptors[i];
    nodes[i].WidgetKind = toolkit::Code(kind);
    nodes[i].StyleId = style;
    nodes[i].ValueKind = toolkit::Code(value);
  }
};

}  // namespace vexo::test
