/*
 * Holds constant tables that tie question ids to the register fields or voltage protocols behind
 * them; there is no code to run. The header must be included here, because its extern declarations
 * give these constexpr arrays external linkage. Each array's length is part of its type, so adding
 * a row means changing the count in both places, and a count above the number of rows would leave
 * zero-filled records at the end.
 */
#include "pages/board/TimingTables.h"

#include <uefi/HardwareMonitor.h>

namespace vexo::pages {

// Several rows unpack one register: with 0xC2200 reading 0x0C0B0A09, the first four rows give 9,
// 10, 11 and 12. Rows with kChannelShift hold a marker instead of a bit count, and it must be
// replaced by the channel's own shift before any shifting.
constexpr std::array<DctTimingField, 38> kDctTimingFieldTable = {{
    {1981, 0, 0xC2200, 0x1F, 0},  {1983, 0, 0xC2200, 0x1F, 8},  {1985, 0, 0xC2200, 0x1F, 16},
    {1987, 0, 0xC2200, 0x3F, 24}, {2027, 0, 0xC2094, 0x1, 20},  {1989, 0, 0xC2204, 0x7F, 0},
    {2066, 0, 0xC2204, 0xF, 24},  {2068, 0, 0xC2204, 0xF, 8},   {2074, 0, 0xC2204, 0xF, 12},
    {1991, 0, 0xC220C, 0xF, 8},   {2076, 0, 0xC220C, 0xF, 12},  {2064, 0, 0xC220C, 0x1F, 0},
    {2070, 0, 0xC222C, 0x1F, 0},  {2072, 0, 0xC2204, 0x3F, 16}, {1993, 0, 0xC22A0, 0x7FF, kChannelShift},
    {2086, 0, 0xC2218, 0x3, 30},  {2088, 0, 0xC2218, 0xF, 24},  {2090, 0, 0xC2218, 0xF, 16},
    {2092, 0, 0xC2218, 0xF, 8},   {2094, 0, 0xC2218, 0xF, 0},   {2096, 0, 0xC221C, 0xF, 28},
    {2098, 0, 0xC221C, 0xF, 24},  {2100, 0, 0xC221C, 0x1F, 16}, {2102, 0, 0xC221C, 0x1F, 8},
    {2129, 0, 0xC2214, 0xF, 16},  {2131, 0, 0xC2214, 0xF, 8},   {2133, 0, 0xC2214, 0xF, 0},
    {2135, 0, 0xC220C, 0x7FF, 20}, {2127, 0, 0xC2094, 0x1, 15}, {2137, 0, 0xC2208, 0x3FF, 20},
    {2139, 0, 0xC2208, 0xFFFF, 0}, {2141, 0, 0xC2220, 0x3F, 8}, {2143, 0, 0xC2220, 0xF, 0},
    {2145, 0, 0xC2224, 0xFF, 24}, {2147, 0, 0xC2224, 0xF, 8},   {2149, 0, 0xC2224, 0x1F, 0},
    {2151, 0, 0xC2228, 0xFF, kChannelShift}, {2155, 0, 0xC222C, 0xFF, 24},
}};

// RegisterIndex is the value for the index register, not an offset in the configuration window, so
// these rows can't be read the way the table above is.
constexpr std::array<DctExtraField, 7> kDctExtraFieldTable = {{
    {2029, 0, 0x3041, 0x3F, 0},   {2030, 0, 0x209041, 0x3F, 0}, {2031, 0, 0x4041, 0x3F, 0},
    {2032, 0, 0x102041, 0x3F, 0}, {2033, 0, 0x10041, 0x7F, 0},  {2034, 0, 0x18041, 0x7F, 0},
    {2035, 0, 0x1B04D, 0xF, 0},
}};

// Some ids, such as 1981 and 2068, also stand in the DCT table with another register or mask, so
// an id has meaning only together with its table. Questions 2068 and 2159 share one field, as do
// 2074 and 2161. The three 0x260 rows split a whole register into 11, 11 and 10 bits.
constexpr std::array<UmcTimingField, 31> kUmcTimingFieldTable = {{
    {1981, 0, 0x204, 0x3F, 0},  {1985, 0, 0x208, 0x3F, 16}, {1987, 0, 0x204, 0x7F, 8},  {2104, 0, 0x204, 0x3F, 16},
    {2106, 0, 0x204, 0x3F, 24}, {2074, 0, 0x20C, 0x1F, 8},  {2068, 0, 0x20C, 0x1F, 0},  {2157, 0, 0x208, 0xFF, 0},
    {2159, 0, 0x20C, 0x1F, 0},  {2161, 0, 0x20C, 0x1F, 8},  {2163, 0, 0x210, 0x7F, 0},  {2165, 0, 0x214, 0x1F, 8},
    {2167, 0, 0x214, 0x7F, 16}, {2169, 0, 0x218, 0x7F, 0},  {2171, 0, 0x21C, 0xFFF, 20}, {2173, 0, 0x220, 0xF, 24},
    {2175, 0, 0x224, 0xF, 24},  {2177, 0, 0x260, 0x7FF, 0}, {2179, 0, 0x260, 0x7FF, 11}, {2181, 0, 0x260, 0x3FF, 22},
    {2183, 0, 0x214, 0x3F, 0},  {2185, 0, 0x20C, 0x1F, 24}, {2187, 0, 0x228, 0x1F, 8},  {2189, 0, 0x228, 0xF, 0},
    {2191, 0, 0x224, 0xF, 16},  {2193, 0, 0x224, 0xF, 8},   {2195, 0, 0x224, 0xF, 0},   {2197, 0, 0x220, 0xF, 16},
    {2199, 0, 0x220, 0xF, 8},   {2201, 0, 0x220, 0xF, 0},   {2203, 0, 0x254, 0x1F, 24},
}};

// The SB rail has two records (two questions' second ids); the first match is used.
constexpr std::array<BoardVoltageReadout, 11> kBoardVoltageReadoutTable = {{
    {1, {}, 10367, 1814, CPU_CORE_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10371, 1840, VDDP_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10376, 1913, DRAM_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10377, 1916, VTTDDR_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10378, 1919, PLL_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10379, 1922, SB_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10380, 1922, SB_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10381, 1926, CLDO_VDDP_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10383, 1934, VDDG_CCD_VOLTAGE_PROTOCOL_GUID, 0},
    {1, {}, 10384, 1936, VDDG_IOD_VOLTAGE_PROTOCOL_GUID, 0},
    {},
}};

}  // namespace vexo::pages
