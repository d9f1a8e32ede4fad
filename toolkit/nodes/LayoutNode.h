// The records of a page tree: a layout node says which widget class shows it, what value it
// shows and how it is styled; its descriptor ties it to a setup-engine control or to a static
// item of a fixed page. Both are zero-filled pool blocks; page builders free them with
// FreeAndClear (a fixed page's nodes as one array).
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/PropertyRecord.h"

namespace vexo::toolkit {

class CWidget;
struct NodeDescriptor;

// Descriptor kinds.
inline constexpr UINT32 kDescriptorEngineControl = 4096;
inline constexpr UINT32 kDescriptorStaticItem = 4097;
// Engine sub-kinds.
inline constexpr UINT32 kSubKindPrompt = 65536;
inline constexpr UINT32 kSubKindHelp = 65537;
inline constexpr UINT32 kSubKindValue = 65538;
inline constexpr UINT32 kSubKindReadout = 65541;
inline constexpr UINT32 kSubKindRow = 65554;
// The password page's entry fields: their descriptors outlive the page's tree.
inline constexpr UINT32 kSubKindPasswordEntry = 65857;
inline constexpr UINT32 kPasswordEntryNodeKey = 21;

// Dirty levels: what the next refresh redoes.
inline constexpr UINT8 kDirtyClean = 0;
inline constexpr UINT8 kDirtyState = 1;
inline constexpr UINT8 kDirtyText = 2;
inline constexpr UINT8 kDirtyValue = 4;
inline constexpr UINT8 kDirtyRebuild = 8;

// The routine of the page that owns an engine row (shows the control's help text).
using NodeRoutine = VOID (*)(NodeDescriptor *Descriptor);

struct NodeDescriptor {
  UINT32 Kind;     // kDescriptorEngineControl or kDescriptorStaticItem
  UINT32 SubKind;  // the item's role
  VOID *OptionList;  // an engine one-of value's option list (owned), else null
  VOID *Data;        // the SetupControl (engine kind) or the static item's data (owned)
  UINT8 State;       // the control state the last refresh evaluated
  CHAR16 *TextCache;  // the last value text built for the node (owned)
  UINT32 TextLength;  // its length in bytes
  UINT8 RefreshCountdown;  // ticks left until a live value is read again
  UINT8 RefreshPeriod;     // ticks between two readings; 0: the control's interval
  NodeRoutine Routine;     // engine rows only
  UINT8 OwnsControl;       // an engine row whose control is its own copy (a list template's)
  // What page code keeps for a page node: the two keys of the question last focused on the
  // page, the page index and the form id.
  UINT64 FocusKey[2];
  UINT16 PageIndex;
  UINT16 FormId;
};

// The descriptor value of a node without one (all bits set). A function, not a constant: the
// cast cannot be constant-initialised, and the firmware image runs no global constructors.
inline NodeDescriptor *NoDescriptor() { return reinterpret_cast<NodeDescriptor *>(~static_cast<UINTN>(0)); }

inline BOOLEAN HasDescriptor(const NodeDescriptor *Descriptor) {
  return Descriptor != nullptr && Descriptor != NoDescriptor();
}

struct LayoutNode {
  NodeDescriptor *Descriptor;  // NoDescriptor(): none
  UINT32 ValueKind;            // 0: the node shows no value
  UINT32 DisplayFormat;        // 0: none
  UINT32 WidgetKind;           // the class the widget factory creates
  CWidget *Widget;             // once created; the node holds one reference
  PropertyRecord *Properties;  // owned
  UINT8 DirtyLevel;
  UINT8 WantsCallback;  // 1: the widget reports its events to the engine item callback
  UINT32 StyleId;       // the node's block in a style table and the id pages find it by
  UINT32 Key;           // a fixed page's own key of the record the node was made from
  LayoutNode *Parent;
  LayoutNode *FirstChild;
  LayoutNode *NextSibling;
  LayoutNode *PreviousSibling;
};

// Links the child after the parent's last child (or as its first). Returns the old last
// child, or null when the parent had none.
LayoutNode *AppendChildNode(LayoutNode *Parent, LayoutNode *Child);
// Unlinks the child from the parent's chain, joining its siblings; the removed node keeps its
// own links. A node that is not in the chain changes nothing.
VOID RemoveChildNode(LayoutNode *Parent, LayoutNode *Child);
// The first node below the root, depth first in chain order, with the style id (never the
// root itself); null when there is none.
LayoutNode *FindNodeById(LayoutNode *Root, UINT32 StyleId);
// Frees a fixed page's tree contents bottom-up: the property lists, the descriptors with their
// data and text (except the password page's entry fields: key 21 or sub-kind 65857), and the
// nodes' widget references. The nodes stay with the page that allocated them.
VOID FreeLayoutTree(LayoutNode *Root);

}  // namespace vexo::toolkit
