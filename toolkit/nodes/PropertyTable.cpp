/*
 * Classifies property ids by a constant table of inclusive id ranges, each row giving the size,
 * scaling and use its ids share. A lookup walks the rows from the lowest id up and hands out a
 * pointer into the table itself, so the caller must not free it. The walk relies on the rows'
 * order, and a compile-time check stops the build when a row is out of place.
 */
#include "toolkit/nodes/PropertyTable.h"

#include <span>

namespace vexo::toolkit {
namespace {

using enum PropertyScale;
using enum PropertyUse;

// Ids can share a row only when size, scale and use agree and their slots are consecutive. Id 316
// falls in the row of 314, so PropertySlot gives 1 + (316 - 314) = 3. The colour slots interlock
// across rows: 0 for 305, 1 to 4 for 314-317, 5 for 306 and 6 to 9 for 336-339, so widening
// 314-317 would run into the background's slot.
constexpr PropertySpec kPropertyTable[] = {
    {301, 301, 4, XSigned, ViewX, 0},
    {302, 302, 4, YSigned, ViewY, 0},
    {303, 303, 4, XUnsigned, ViewWidth, 0},
    {304, 304, 4, YUnsigned, ViewHeight, 0},
    {305, 305, 4, None, Foreground, 0},        // normal text colour
    {306, 306, 4, None, Background, 5},        // normal background
    {308, 308, 0, None, FontKey, 0},           // only in lists appended directly
    {309, 309, 16, None, FontGuid, 0},         // font file GUID
    {310, 310, 4, YUnsigned, FontSize, 0},
    {312, 312, 1, None, TextPlacement, 0},
    {313, 313, 16, None, ImageKey, 0},         // normal look's image
    {314, 317, 4, None, ItemColor, 1},         // text: focused, disabled, hovered, hovered and focused
    {322, 322, 4, XSigned, HorizontalInset, 0},
    {323, 323, 4, YSigned, VerticalInset, 0},
    {324, 324, 16, None, ImageKey, 1},         // focused look's image
    {326, 327, 16, None, ImageKey, 2},         // hovered, hovered and focused
    {328, 328, 1, None, Derived, 0},
    {329, 329, 1, None, Alpha, 0},
    {330, 330, 1, None, AutoHeight, 0},
    {331, 331, 1, None, AutoWidth, 0},
    {332, 332, 1, None, AutoSize, 0},
    {333, 334, 4, XSigned, Derived, 0},
    {335, 335, 1, None, ViewFocusable, 0},
    {336, 339, 4, None, ItemColor, 6},         // backgrounds: focused, hovered, hovered and focused, disabled
    {340, 347, 4, None, Metric, 0},            // container orientation, insets, offset, spacing
    {348, 349, 1, None, Derived, 0},
    {350, 351, 4, XUnsigned, Derived, 0},
    {352, 355, 1, None, Derived, 0},
    {356, 361, 8, None, Derived, 0},
    {362, 365, 4, XUnsigned, Derived, 0},
    {366, 366, 1, None, ViewClips, 0},
    {367, 368, 16, None, ImagePackage, 0},     // image packages A, B
    {370, 371, 16, None, ImagePackage, 2},     // C, D
    {372, 373, 2, None, ImageId, 0},           // image ids A, B
    {375, 376, 2, None, ImageId, 2},           // C, D
    {377, 379, 16, None, ExtraText, 0},        // extra texts 1-3
    {380, 380, 0, None, ExtraText, 3},         // extra text 4: only appended directly
    {381, 381, 16, None, ExtraText, 4},
    {382, 386, 2, None, ExtraValue, 0},
    {387, 387, 8, None, Derived, 0},
    {388, 388, 1, None, Derived, 0},
    {389, 389, 4, None, Derived, 0},
    {390, 392, 1, None, Derived, 0},
    {393, 393, 1, None, FrameFill, 0},
    {394, 394, 1, None, FrameBorder, 0},
    {395, 395, 1, None, FrameShadow, 0},
    {397, 397, 4, None, Derived, 0},
    {398, 401, 1, None, Derived, 0},
    {402, 404, 4, XUnsigned, Derived, 0},
    {405, 406, 1, None, Derived, 0},
    {407, 407, 4, None, Derived, 0},
    {408, 408, 1, None, Derived, 0},
    {409, 409, 1, None, ViewPointerTarget, 0},
    {501, 510, 16, None, Derived, 0},
    {512, 512, 4, YUnsigned, Derived, 0},
    {513, 513, 4, XUnsigned, Derived, 0},
    {514, 516, 16, None, Derived, 0},
    {517, 518, 4, None, Derived, 0},
    {519, 526, 16, None, Derived, 0},
    {527, 527, 4, XUnsigned, Derived, 0},
    {528, 528, 4, YUnsigned, Derived, 0},
    {529, 536, 16, None, Derived, 0},
    {537, 537, 4, XUnsigned, Derived, 0},
    {538, 538, 4, YUnsigned, Derived, 0},
    {539, 548, 16, None, Derived, 0},
    {549, 558, 2, None, Derived, 0},
    {559, 561, 16, None, Derived, 0},
    {562, 564, 2, None, Derived, 0},
    {565, 571, 16, None, Derived, 0},
    {573, 581, 16, None, Derived, 0},
    {582, 597, 2, None, Derived, 0},
    {599, 605, 2, None, Derived, 0},
    {1000, 1009, 4, None, StateLook, 0},       // looks: borders 1000-1004, fills 1005-1009
    {1010, 1023, 4, None, Derived, 0},
    {1024, 1024, 4, None, Look1024, 0},
};

constexpr bool IsSortedAndDisjoint(std::span<const PropertySpec> rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    // A reversed range could match no id, as none is both at least FirstId and at most LastId.
    if (rows[i].FirstId > rows[i].LastId) return false;
    // Both ends are inclusive, so equality is an overlap: after 314-317 the next row may start at
    // 318 but not at 317. Comparing neighbours is enough, since the order carries on from row to
    // row.
    if (i > 0 && rows[i - 1].LastId >= rows[i].FirstId) return false;
  }
  return true;
}
static_assert(IsSortedAndDisjoint(kPropertyTable), "property rows ascend and do not overlap");

}  // namespace

const PropertySpec *FindPropertySpec(UINT32 Id) {
  for (const PropertySpec &entry : kPropertyTable) {
    // Later rows start higher still, so the id lies in a gap: 307 is past 306 but below 308, and
    // ends here.
    if (Id < entry.FirstId) return nullptr;
    if (Id <= entry.LastId) return &entry;
  }
  // Reached only by ids above the last row's 1024.
  return nullptr;
}

}  // namespace vexo::toolkit
