// Text sort keys; see text_sort_key.h.
#include "format/text_sort_key.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace jet {

namespace {

// What one character adds to a key.
struct CharacterSort {
  uint8_t weight[2];    // its bytes in the weights section
  uint8_t weight_size;  // 0: no weight (a special, or U+0000)
  uint8_t accent;       // its byte in the accents section (0x02: none)
  uint8_t special;      // no weight but this code in the specials section, or 0
};

// The General sort order of U+0000 to U+00FF, as the product stores it: read from the index
// entries the product wrote for the text "AA?AA" with each of these characters as ?, under an
// ascending and a descending index (Table1 and Table1_desc of the fixture
// sort-order/testIndexCodesV2000.mdb). Upper and lower case share their bytes; U+0000 adds
// nothing at all. How the bytes of several characters combine (the places of letters that sort
// as two, the positions of specials among them) shows in the product's entries for longer
// texts: one holding every character U+0001 to U+00FF in a row, in the fixture
// access-written/testUnicodeCompV2003.mdb.
constexpr CharacterSort kSortOrder[256] = {
    {{0, 0}, 0, 0, 0},           // U+0000 control
    {{0, 0}, 0, 0, 0x03},        // U+0001 control
    {{0, 0}, 0, 0, 0x04},        // U+0002 control
    {{0, 0}, 0, 0, 0x05},        // U+0003 control
    {{0, 0}, 0, 0, 0x06},        // U+0004 control
    {{0, 0}, 0, 0, 0x07},        // U+0005 control
    {{0, 0}, 0, 0, 0x08},        // U+0006 control
    {{0, 0}, 0, 0, 0x09},        // U+0007 control
    {{0, 0}, 0, 0, 0x0A},        // U+0008 control
    {{0x08, 0x03}, 2, 0x02, 0},  // U+0009 control
    {{0x08, 0x04}, 2, 0x02, 0},  // U+000A control
    {{0x08, 0x05}, 2, 0x02, 0},  // U+000B control
    {{0x08, 0x06}, 2, 0x02, 0},  // U+000C control
    {{0x08, 0x07}, 2, 0x02, 0},  // U+000D control
    {{0, 0}, 0, 0, 0x0B},        // U+000E control
    {{0, 0}, 0, 0, 0x0C},        // U+000F control
    {{0, 0}, 0, 0, 0x0D},        // U+0010 control
    {{0, 0}, 0, 0, 0x0E},        // U+0011 control
    {{0, 0}, 0, 0, 0x0F},        // U+0012 control
    {{0, 0}, 0, 0, 0x10},        // U+0013 control
    {{0, 0}, 0, 0, 0x11},        // U+0014 control
    {{0, 0}, 0, 0, 0x12},        // U+0015 control
    {{0, 0}, 0, 0, 0x13},        // U+0016 control
    {{0, 0}, 0, 0, 0x14},        // U+0017 control
    {{0, 0}, 0, 0, 0x15},        // U+0018 control
    {{0, 0}, 0, 0, 0x16},        // U+0019 control
    {{0, 0}, 0, 0, 0x17},        // U+001A control
    {{0, 0}, 0, 0, 0x18},        // U+001B control
    {{0, 0}, 0, 0, 0x19},        // U+001C control
    {{0, 0}, 0, 0, 0x1A},        // U+001D control
    {{0, 0}, 0, 0, 0x1B},        // U+001E control
    {{0, 0}, 0, 0, 0x1C},        // U+001F control
    {{0x07, 0}, 1, 0x02, 0},     // U+0020 space
    {{0x09, 0}, 1, 0x02, 0},     // U+0021 exclamation mark
    {{0x0A, 0}, 1, 0x02, 0},     // U+0022 quotation mark
    {{0x0C, 0}, 1, 0x02, 0},     // U+0023 number sign
    {{0x0E, 0}, 1, 0x02, 0},     // U+0024 dollar sign
    {{0x10, 0}, 1, 0x02, 0},     // U+0025 percent sign
    {{0x12, 0}, 1, 0x02, 0},     // U+0026 ampersand
    {{0, 0}, 0, 0, 0x80},        // U+0027 apostrophe
    {{0x14, 0}, 1, 0x02, 0},     // U+0028 left parenthesis
    {{0x16, 0}, 1, 0x02, 0},     // U+0029 right parenthesis
    {{0x18, 0}, 1, 0x02, 0},     // U+002A asterisk
    {{0x2C, 0}, 1, 0x02, 0},     // U+002B plus sign
    {{0x1A, 0}, 1, 0x02, 0},     // U+002C comma
    {{0, 0}, 0, 0, 0x82},        // U+002D hyphen-minus
    {{0x1C, 0}, 1, 0x02, 0},     // U+002E full stop
    {{0x1E, 0}, 1, 0x02, 0},     // U+002F solidus
    {{0x36, 0}, 1, 0x02, 0},     // U+0030 digit zero
    {{0x38, 0}, 1, 0x02, 0},     // U+0031 digit one
    {{0x3A, 0}, 1, 0x02, 0},     // U+0032 digit two
    {{0x3C, 0}, 1, 0x02, 0},     // U+0033 digit three
    {{0x3E, 0}, 1, 0x02, 0},     // U+0034 digit four
    {{0x40, 0}, 1, 0x02, 0},     // U+0035 digit five
    {{0x42, 0}, 1, 0x02, 0},     // U+0036 digit six
    {{0x44, 0}, 1, 0x02, 0},     // U+0037 digit seven
    {{0x46, 0}, 1, 0x02, 0},     // U+0038 digit eight
    {{0x48, 0}, 1, 0x02, 0},     // U+0039 digit nine
    {{0x20, 0}, 1, 0x02, 0},     // U+003A colon
    {{0x22, 0}, 1, 0x02, 0},     // U+003B semicolon
    {{0x2E, 0}, 1, 0x02, 0},     // U+003C less-than sign
    {{0x30, 0}, 1, 0x02, 0},     // U+003D equals sign
    {{0x32, 0}, 1, 0x02, 0},     // U+003E greater-than sign
    {{0x24, 0}, 1, 0x02, 0},     // U+003F question mark
    {{0x26, 0}, 1, 0x02, 0},     // U+0040 commercial at
    {{0x4A, 0}, 1, 0x02, 0},     // U+0041 latin capital letter a
    {{0x4C, 0}, 1, 0x02, 0},     // U+0042 latin capital letter b
    {{0x4D, 0}, 1, 0x02, 0},     // U+0043 latin capital letter c
    {{0x4F, 0}, 1, 0x02, 0},     // U+0044 latin capital letter d
    {{0x51, 0}, 1, 0x02, 0},     // U+0045 latin capital letter e
    {{0x53, 0}, 1, 0x02, 0},     // U+0046 latin capital letter f
    {{0x55, 0}, 1, 0x02, 0},     // U+0047 latin capital letter g
    {{0x57, 0}, 1, 0x02, 0},     // U+0048 latin capital letter h
    {{0x59, 0}, 1, 0x02, 0},     // U+0049 latin capital letter i
    {{0x5B, 0}, 1, 0x02, 0},     // U+004A latin capital letter j
    {{0x5C, 0}, 1, 0x02, 0},     // U+004B latin capital letter k
    {{0x5E, 0}, 1, 0x02, 0},     // U+004C latin capital letter l
    {{0x60, 0}, 1, 0x02, 0},     // U+004D latin capital letter m
    {{0x62, 0}, 1, 0x02, 0},     // U+004E latin capital letter n
    {{0x64, 0}, 1, 0x02, 0},     // U+004F latin capital letter o
    {{0x66, 0}, 1, 0x02, 0},     // U+0050 latin capital letter p
    {{0x68, 0}, 1, 0x02, 0},     // U+0051 latin capital letter q
    {{0x69, 0}, 1, 0x02, 0},     // U+0052 latin capital letter r
    {{0x6B, 0}, 1, 0x02, 0},     // U+0053 latin capital letter s
    {{0x6D, 0}, 1, 0x02, 0},     // U+0054 latin capital letter t
    {{0x6F, 0}, 1, 0x02, 0},     // U+0055 latin capital letter u
    {{0x71, 0}, 1, 0x02, 0},     // U+0056 latin capital letter v
    {{0x73, 0}, 1, 0x02, 0},     // U+0057 latin capital letter w
    {{0x75, 0}, 1, 0x02, 0},     // U+0058 latin capital letter x
    {{0x76, 0}, 1, 0x02, 0},     // U+0059 latin capital letter y
    {{0x78, 0}, 1, 0x02, 0},     // U+005A latin capital letter z
    {{0x27, 0}, 1, 0x02, 0},     // U+005B left square bracket
    {{0x29, 0}, 1, 0x02, 0},     // U+005C reverse solidus
    {{0x2A, 0}, 1, 0x02, 0},     // U+005D right square bracket
    {{0x2B, 0x02}, 2, 0x02, 0},  // U+005E circumflex accent
    {{0x2B, 0x03}, 2, 0x02, 0},  // U+005F low line
    {{0x2B, 0x07}, 2, 0x02, 0},  // U+0060 grave accent
    {{0x4A, 0}, 1, 0x02, 0},     // U+0061 latin small letter a
    {{0x4C, 0}, 1, 0x02, 0},     // U+0062 latin small letter b
    {{0x4D, 0}, 1, 0x02, 0},     // U+0063 latin small letter c
    {{0x4F, 0}, 1, 0x02, 0},     // U+0064 latin small letter d
    {{0x51, 0}, 1, 0x02, 0},     // U+0065 latin small letter e
    {{0x53, 0}, 1, 0x02, 0},     // U+0066 latin small letter f
    {{0x55, 0}, 1, 0x02, 0},     // U+0067 latin small letter g
    {{0x57, 0}, 1, 0x02, 0},     // U+0068 latin small letter h
    {{0x59, 0}, 1, 0x02, 0},     // U+0069 latin small letter i
    {{0x5B, 0}, 1, 0x02, 0},     // U+006A latin small letter j
    {{0x5C, 0}, 1, 0x02, 0},     // U+006B latin small letter k
    {{0x5E, 0}, 1, 0x02, 0},     // U+006C latin small letter l
    {{0x60, 0}, 1, 0x02, 0},     // U+006D latin small letter m
    {{0x62, 0}, 1, 0x02, 0},     // U+006E latin small letter n
    {{0x64, 0}, 1, 0x02, 0},     // U+006F latin small letter o
    {{0x66, 0}, 1, 0x02, 0},     // U+0070 latin small letter p
    {{0x68, 0}, 1, 0x02, 0},     // U+0071 latin small letter q
    {{0x69, 0}, 1, 0x02, 0},     // U+0072 latin small letter r
    {{0x6B, 0}, 1, 0x02, 0},     // U+0073 latin small letter s
    {{0x6D, 0}, 1, 0x02, 0},     // U+0074 latin small letter t
    {{0x6F, 0}, 1, 0x02, 0},     // U+0075 latin small letter u
    {{0x71, 0}, 1, 0x02, 0},     // U+0076 latin small letter v
    {{0x73, 0}, 1, 0x02, 0},     // U+0077 latin small letter w
    {{0x75, 0}, 1, 0x02, 0},     // U+0078 latin small letter x
    {{0x76, 0}, 1, 0x02, 0},     // U+0079 latin small letter y
    {{0x78, 0}, 1, 0x02, 0},     // U+007A latin small letter z
    {{0x2B, 0x09}, 2, 0x02, 0},  // U+007B left curly bracket
    {{0x2B, 0x0B}, 2, 0x02, 0},  // U+007C vertical line
    {{0x2B, 0x0D}, 2, 0x02, 0},  // U+007D right curly bracket
    {{0x2B, 0x0F}, 2, 0x02, 0},  // U+007E tilde
    {{0, 0}, 0, 0, 0x1D},        // U+007F control
    {{0, 0}, 0, 0, 0x1E},        // U+0080 control
    {{0, 0}, 0, 0, 0x1F},        // U+0081 control
    {{0, 0}, 0, 0, 0x20},        // U+0082 control
    {{0, 0}, 0, 0, 0x21},        // U+0083 control
    {{0, 0}, 0, 0, 0x22},        // U+0084 control
    {{0, 0}, 0, 0, 0x23},        // U+0085 control
    {{0, 0}, 0, 0, 0x24},        // U+0086 control
    {{0, 0}, 0, 0, 0x25},        // U+0087 control
    {{0, 0}, 0, 0, 0x26},        // U+0088 control
    {{0, 0}, 0, 0, 0x27},        // U+0089 control
    {{0, 0}, 0, 0, 0x28},        // U+008A control
    {{0, 0}, 0, 0, 0x29},        // U+008B control
    {{0, 0}, 0, 0, 0x2A},        // U+008C control
    {{0, 0}, 0, 0, 0x2B},        // U+008D control
    {{0, 0}, 0, 0, 0x2C},        // U+008E control
    {{0, 0}, 0, 0, 0x2D},        // U+008F control
    {{0, 0}, 0, 0, 0x2E},        // U+0090 control
    {{0, 0}, 0, 0, 0x2F},        // U+0091 control
    {{0, 0}, 0, 0, 0x30},        // U+0092 control
    {{0, 0}, 0, 0, 0x31},        // U+0093 control
    {{0, 0}, 0, 0, 0x32},        // U+0094 control
    {{0, 0}, 0, 0, 0x33},        // U+0095 control
    {{0, 0}, 0, 0, 0x34},        // U+0096 control
    {{0, 0}, 0, 0, 0x35},        // U+0097 control
    {{0, 0}, 0, 0, 0x36},        // U+0098 control
    {{0, 0}, 0, 0, 0x37},        // U+0099 control
    {{0, 0}, 0, 0, 0x38},        // U+009A control
    {{0, 0}, 0, 0, 0x39},        // U+009B control
    {{0, 0}, 0, 0, 0x3A},        // U+009C control
    {{0, 0}, 0, 0, 0x3B},        // U+009D control
    {{0, 0}, 0, 0, 0x3C},        // U+009E control
    {{0, 0}, 0, 0, 0x3D},        // U+009F control
    {{0x08, 0x02}, 2, 0x02, 0},  // U+00A0 no-break space
    {{0x2B, 0x10}, 2, 0x02, 0},  // U+00A1 inverted exclamation mark
    {{0x34, 0xA6}, 2, 0x02, 0},  // U+00A2 cent sign
    {{0x34, 0xA7}, 2, 0x02, 0},  // U+00A3 pound sign
    {{0x34, 0xA8}, 2, 0x02, 0},  // U+00A4 currency sign
    {{0x34, 0xA9}, 2, 0x02, 0},  // U+00A5 yen sign
    {{0x2B, 0x11}, 2, 0x02, 0},  // U+00A6 broken bar
    {{0x34, 0xAA}, 2, 0x02, 0},  // U+00A7 section sign
    {{0x2B, 0x12}, 2, 0x02, 0},  // U+00A8 diaeresis
    {{0x34, 0xAB}, 2, 0x02, 0},  // U+00A9 copyright sign
    {{0x4A, 0}, 1, 0x03, 0},     // U+00AA feminine ordinal indicator
    {{0x33, 0x05}, 2, 0x02, 0},  // U+00AB left-pointing double angle quotation mark
    {{0x34, 0xAC}, 2, 0x02, 0},  // U+00AC not sign
    {{0, 0}, 0, 0, 0x83},        // U+00AD soft hyphen
    {{0x34, 0xAD}, 2, 0x02, 0},  // U+00AE registered sign
    {{0x2B, 0x13}, 2, 0x02, 0},  // U+00AF macron
    {{0x34, 0xAE}, 2, 0x02, 0},  // U+00B0 degree sign
    {{0x33, 0x04}, 2, 0x02, 0},  // U+00B1 plus-minus sign
    {{0x3A, 0}, 1, 0x02, 0},     // U+00B2 superscript two
    {{0x3C, 0}, 1, 0x02, 0},     // U+00B3 superscript three
    {{0x2B, 0x14}, 2, 0x02, 0},  // U+00B4 acute accent
    {{0x34, 0xAF}, 2, 0x02, 0},  // U+00B5 micro sign
    {{0x34, 0xB0}, 2, 0x02, 0},  // U+00B6 pilcrow sign
    {{0x34, 0xB1}, 2, 0x02, 0},  // U+00B7 middle dot
    {{0x2B, 0x15}, 2, 0x02, 0},  // U+00B8 cedilla
    {{0x38, 0}, 1, 0x02, 0},     // U+00B9 superscript one
    {{0x64, 0}, 1, 0x03, 0},     // U+00BA masculine ordinal indicator
    {{0x33, 0x07}, 2, 0x02, 0},  // U+00BB right-pointing double angle quotation mark
    {{0x37, 0x12}, 2, 0x02, 0},  // U+00BC vulgar fraction one quarter
    {{0x37, 0x16}, 2, 0x02, 0},  // U+00BD vulgar fraction one half
    {{0x37, 0x1A}, 2, 0x02, 0},  // U+00BE vulgar fraction three quarters
    {{0x2B, 0x16}, 2, 0x02, 0},  // U+00BF inverted question mark
    {{0x4A, 0}, 1, 0x0F, 0},     // U+00C0 latin capital letter a with grave
    {{0x4A, 0}, 1, 0x0E, 0},     // U+00C1 latin capital letter a with acute
    {{0x4A, 0}, 1, 0x12, 0},     // U+00C2 latin capital letter a with circumflex
    {{0x4A, 0}, 1, 0x19, 0},     // U+00C3 latin capital letter a with tilde
    {{0x4A, 0}, 1, 0x13, 0},     // U+00C4 latin capital letter a with diaeresis
    {{0x4A, 0}, 1, 0x1A, 0},     // U+00C5 latin capital letter a with ring above
    {{0x4A, 0x51}, 2, 0x02, 0},  // U+00C6 latin capital letter ae
    {{0x4D, 0}, 1, 0x1C, 0},     // U+00C7 latin capital letter c with cedilla
    {{0x51, 0}, 1, 0x0F, 0},     // U+00C8 latin capital letter e with grave
    {{0x51, 0}, 1, 0x0E, 0},     // U+00C9 latin capital letter e with acute
    {{0x51, 0}, 1, 0x12, 0},     // U+00CA latin capital letter e with circumflex
    {{0x51, 0}, 1, 0x13, 0},     // U+00CB latin capital letter e with diaeresis
    {{0x59, 0}, 1, 0x0F, 0},     // U+00CC latin capital letter i with grave
    {{0x59, 0}, 1, 0x0E, 0},     // U+00CD latin capital letter i with acute
    {{0x59, 0}, 1, 0x12, 0},     // U+00CE latin capital letter i with circumflex
    {{0x59, 0}, 1, 0x13, 0},     // U+00CF latin capital letter i with diaeresis
    {{0x4F, 0}, 1, 0x68, 0},     // U+00D0 latin capital letter eth
    {{0x62, 0}, 1, 0x19, 0},     // U+00D1 latin capital letter n with tilde
    {{0x64, 0}, 1, 0x0F, 0},     // U+00D2 latin capital letter o with grave
    {{0x64, 0}, 1, 0x0E, 0},     // U+00D3 latin capital letter o with acute
    {{0x64, 0}, 1, 0x12, 0},     // U+00D4 latin capital letter o with circumflex
    {{0x64, 0}, 1, 0x19, 0},     // U+00D5 latin capital letter o with tilde
    {{0x64, 0}, 1, 0x13, 0},     // U+00D6 latin capital letter o with diaeresis
    {{0x33, 0x09}, 2, 0x02, 0},  // U+00D7 multiplication sign
    {{0x64, 0}, 1, 0x21, 0},     // U+00D8 latin capital letter o with stroke
    {{0x6F, 0}, 1, 0x0F, 0},     // U+00D9 latin capital letter u with grave
    {{0x6F, 0}, 1, 0x0E, 0},     // U+00DA latin capital letter u with acute
    {{0x6F, 0}, 1, 0x12, 0},     // U+00DB latin capital letter u with circumflex
    {{0x6F, 0}, 1, 0x13, 0},     // U+00DC latin capital letter u with diaeresis
    {{0x76, 0}, 1, 0x0E, 0},     // U+00DD latin capital letter y with acute
    {{0x6D, 0x57}, 2, 0x02, 0},  // U+00DE latin capital letter thorn
    {{0x6B, 0x6B}, 2, 0x02, 0},  // U+00DF latin small letter sharp s
    {{0x4A, 0}, 1, 0x0F, 0},     // U+00E0 latin small letter a with grave
    {{0x4A, 0}, 1, 0x0E, 0},     // U+00E1 latin small letter a with acute
    {{0x4A, 0}, 1, 0x12, 0},     // U+00E2 latin small letter a with circumflex
    {{0x4A, 0}, 1, 0x19, 0},     // U+00E3 latin small letter a with tilde
    {{0x4A, 0}, 1, 0x13, 0},     // U+00E4 latin small letter a with diaeresis
    {{0x4A, 0}, 1, 0x1A, 0},     // U+00E5 latin small letter a with ring above
    {{0x4A, 0x51}, 2, 0x02, 0},  // U+00E6 latin small letter ae
    {{0x4D, 0}, 1, 0x1C, 0},     // U+00E7 latin small letter c with cedilla
    {{0x51, 0}, 1, 0x0F, 0},     // U+00E8 latin small letter e with grave
    {{0x51, 0}, 1, 0x0E, 0},     // U+00E9 latin small letter e with acute
    {{0x51, 0}, 1, 0x12, 0},     // U+00EA latin small letter e with circumflex
    {{0x51, 0}, 1, 0x13, 0},     // U+00EB latin small letter e with diaeresis
    {{0x59, 0}, 1, 0x0F, 0},     // U+00EC latin small letter i with grave
    {{0x59, 0}, 1, 0x0E, 0},     // U+00ED latin small letter i with acute
    {{0x59, 0}, 1, 0x12, 0},     // U+00EE latin small letter i with circumflex
    {{0x59, 0}, 1, 0x13, 0},     // U+00EF latin small letter i with diaeresis
    {{0x4F, 0}, 1, 0x68, 0},     // U+00F0 latin small letter eth
    {{0x62, 0}, 1, 0x19, 0},     // U+00F1 latin small letter n with tilde
    {{0x64, 0}, 1, 0x0F, 0},     // U+00F2 latin small letter o with grave
    {{0x64, 0}, 1, 0x0E, 0},     // U+00F3 latin small letter o with acute
    {{0x64, 0}, 1, 0x12, 0},     // U+00F4 latin small letter o with circumflex
    {{0x64, 0}, 1, 0x19, 0},     // U+00F5 latin small letter o with tilde
    {{0x64, 0}, 1, 0x13, 0},     // U+00F6 latin small letter o with diaeresis
    {{0x33, 0x0A}, 2, 0x02, 0},  // U+00F7 division sign
    {{0x64, 0}, 1, 0x21, 0},     // U+00F8 latin small letter o with stroke
    {{0x6F, 0}, 1, 0x0F, 0},     // U+00F9 latin small letter u with grave
    {{0x6F, 0}, 1, 0x0E, 0},     // U+00FA latin small letter u with acute
    {{0x6F, 0}, 1, 0x12, 0},     // U+00FB latin small letter u with circumflex
    {{0x6F, 0}, 1, 0x13, 0},     // U+00FC latin small letter u with diaeresis
    {{0x76, 0}, 1, 0x0E, 0},     // U+00FD latin small letter y with acute
    {{0x6D, 0x57}, 2, 0x02, 0},  // U+00FE latin small letter thorn
    {{0x76, 0}, 1, 0x13, 0},     // U+00FF latin small letter y with diaeresis
};

constexpr uint8_t kSectionEnd = 0x01;
constexpr uint8_t kEndOfValue = 0x00;
constexpr uint8_t kNoAccent = 0x02;
constexpr uint8_t kSpecialLead = 0x06;
// The product keys at most the first 255 characters of a text (a memo's longer texts share
// the key of their first 255).
constexpr size_t kKeyedCharacters = 255;

// A printable form of a refused character for the message.
std::string Describe(char32_t c) {
  std::string utf8;
  if (c < 0x800) {
    utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
  } else if (c < 0x10000) {
    utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
    utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  } else {
    utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
    utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  }
  utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return "'" + utf8 + "' (" + code + ")";
}

// The code points of `utf8`; a byte that starts no valid sequence stands for itself (the
// engine's own texts are valid UTF-8, so this only keeps a damaged value from being skipped).
std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = len != 0 && i + len <= utf8.size();
    for (size_t k = 1; valid && k < len; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + k]);
      valid = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    if (!valid) {
      out.push_back(b);
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

}  // namespace

Status AppendTextSortKey(std::string_view utf8, std::string_view column, std::string* out) {
  std::vector<char32_t> text = CodePoints(utf8);
  if (text.size() > kKeyedCharacters) text.resize(kKeyedCharacters);
  while (!text.empty() && text.back() == U' ') text.pop_back();
  std::string weights, accents, specials;
  // Characters with a weight so far: where a special character stands. A letter that sorts
  // as two ("ss" for U+00DF, "ae", "th") has two weights but one place, in the accents as in
  // the specials' positions.
  size_t places = 0;
  for (char32_t c : text) {
    if (c > 0xFF) {
      return Status(ErrorCode::kUnsupported, "column " + std::string(column) + ": the character " +
                                                 Describe(c) + " of \"" + std::string(utf8) +
                                                 "\" has no known place in the index's sort order");
    }
    const CharacterSort& s = kSortOrder[c];
    if (s.weight_size > 0) {
      weights.append(reinterpret_cast<const char*>(s.weight), s.weight_size);
      accents.push_back(static_cast<char>(s.accent));
      ++places;
    } else if (s.special != 0) {
      // Where it stands, as a 16-bit number with the top bit set, then its code.
      const unsigned at = 0x8000u + 4u * static_cast<unsigned>(places) + 7u;
      specials.push_back(static_cast<char>(at >> 8));
      specials.push_back(static_cast<char>(at & 0xFF));
      specials.push_back(static_cast<char>(kSpecialLead));
      specials.push_back(static_cast<char>(s.special));
    }
  }
  while (!accents.empty() && static_cast<uint8_t>(accents.back()) == kNoAccent) accents.pop_back();
  // weights 01 accents 01 (two sections no character of this range fills) 01 01 specials 00;
  // the sections after the weights are left out from the last one that is empty.
  std::string key = weights;
  key.push_back(static_cast<char>(kSectionEnd));
  const size_t kept = key.size();
  key += accents;
  key.append(3, static_cast<char>(kSectionEnd));
  key += specials;
  while (key.size() > kept && static_cast<uint8_t>(key.back()) == kSectionEnd) key.pop_back();
  key.push_back(static_cast<char>(kEndOfValue));
  out->append(key);
  return Status::Ok();
}

}  // namespace jet
