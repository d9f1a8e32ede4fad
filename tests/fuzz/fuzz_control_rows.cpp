// Parses arbitrary bytes as a form package, then builds the node rows of every control with
// their option lists, value records and value texts, and a scoped copy of each control's
// opcodes: the row builder and the copies must stay inside the package.
#include <cstdint>

#include "FuzzFormPackage.h"
#include "FuzzPlatform.h"
#include "engine/core/Memory.h"
#include "engine/forms/IfrAccessors.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/OwnedValue.h"

namespace {

using namespace vexo;
using namespace vexo::toolkit;

VOID VisitNodes(LayoutNode *Node) {
  for (; Node != nullptr; Node = Node->NextSibling) {
    VOID *record = BuildNodeValueData(Node);
    FreeOwnedValue(Node->DisplayFormat, record);
    VOID *data = nullptr;
    UINT32 length = 0;
    BuildNodeDisplayText(Node->Descriptor, &data, &length);
    FreeAndClear(&data);
    (void)IsNodeFocusable(Node);
    (void)EvaluateNodeCondition(Node->Descriptor);
    VisitNodes(Node->FirstChild);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::FuzzPlatform();
  fuzz::FuzzFormsServices services;
  fuzz::ParseFuzzFormPackage(data, size, &services);

  LayoutNode list{};
  fuzz::ForEachFuzzControl([&](SetupControl *c) {
    BuildControlRow(&list, c);
    SetupControl copy = *c;
    (void)CopyControlOpcodes(0, &copy, TRUE);
  });
  ApplyStyleTable(&list, EngineStyleTable());
  VisitNodes(list.FirstChild);
  for (LayoutNode *row = list.FirstChild; row != nullptr;) {
    LayoutNode *next = row->NextSibling;
    FreeControlNodeTree(row);
    row = next;
  }
  ReleaseOpcodeCopies();
  ResetFormsState();
  return 0;
}
