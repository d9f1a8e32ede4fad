// The codes by which a layout node chooses its widget class (WidgetKind), says what its value
// bytes hold (ValueKind) and how its widget edits them (DisplayFormat).
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

enum class WidgetKind : UINT32 {
  None = 0,
  TextLabel = 1001,
  Button = 1002,
  ToggleSwitch = 1003,
  ListBox = 1004,
  ImageBox = 1005,
  EditBox = 1006,
  BareView = 1007,  // a screen-sized CView: a grouping node without widget
  DropDown = 1008,
  ScaleGauge = 1009,
  DateBox = 1010,
  TimeBox = 1011,
  ProgressBar = 1012,
  SelectableValueLabel = 1013,
  TextArea = 1014,
  ClockLabel = 1015,
  FanProfileChart = 1016,
  TitledImage = 1017,
  SeparatorLine = 1018,
  AnimatedImage = 1019,
  TransitionImage = 1020,
  ImageButton = 1021,
  MenuItem = 1022,
  PageContainer = 2001,
  VerticalListContainer = 2002,
  HorizontalListContainer = 2003,
  RowContainer = 2004,
  DrawerContainer = 2005,
  FlowContainer = 2006,
  ScrollStackContainer = 2007,
  TreeNodeContainer = 2008,
  FanCurveEditor = 2009,
  RefreshPageContainer = 2010,
  BoardPageContainer = 2011,
};

enum class ValueKind : UINT32 {
  None = 0,
  Unsigned8 = 101,
  Unsigned16 = 102,
  Unsigned32 = 103,
  Unsigned64 = 104,
  Text = 105,
  OptionIndex = 106,  // 8-byte index of the chosen option; the texts come with the record
  Boolean = 107,
  Date = 108,
  Time = 109,
  Signed8 = 110,
  Signed16 = 111,
  Signed32 = 112,
  Signed64 = 113,
  Password = 114,  // a zero-filled buffer of the question's width
  StaticText = 115,
  TimeNoSeconds = 116,
  Readout = 117,
};

enum class DisplayFormat : UINT32 {
  None = 0,
  TextLimits = 201,
  OptionList = 202,
  OptionEntry = 203,
  Signed8 = 204,
  Signed16 = 205,
  Signed32 = 206,
  Signed64 = 207,
  Unsigned8 = 208,
  Unsigned16 = 209,
  Unsigned32 = 210,
  Unsigned64 = 211,
};

constexpr UINT32 Code(WidgetKind Kind) { return (UINT32)Kind; }
constexpr UINT32 Code(ValueKind Kind) { return (UINT32)Kind; }
constexpr UINT32 Code(DisplayFormat Format) { return (UINT32)Format; }

// Radix flags of the numeric records.
inline constexpr UINT8 kRadixSignedDecimal = 0;
inline constexpr UINT8 kRadixUnsignedDecimal = 16;
inline constexpr UINT8 kRadixHexadecimal = 32;

}  // namespace vexo::toolkit
