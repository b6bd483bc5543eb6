// Control ids of the colour dialogs. The profile selection, colour pick and
// device-link dialogs keep the ids their hosts know; the editors take one
// block each: profile editor 2000, tone editors 2100, colour-correction page
// 2200, calibration editor 2300.
#ifndef COLOUR_DIALOGS_RC_H
#define COLOUR_DIALOGS_RC_H

// Profile selection
#define IDC_PFS_RGB 1009
#define IDC_PFS_CMYK 1407
#define IDC_PFS_INTENT 1408

// Colour pick
#define IDC_PICK_HUE 1094
#define IDC_PICK_LIGHT 1155
#define IDC_PICK_LIGHT_MARK 1109
#define IDC_PICK_BLACK 1115
#define IDC_PICK_BLACK_MARK 1117
#define IDC_PICK_SWATCH 1093
#define IDC_PICK_C 1037
#define IDC_PICK_M 1036
#define IDC_PICK_Y 1038
#define IDC_PICK_K 1039
#define IDC_PICK_SPIN_C 1101
#define IDC_PICK_SPIN_M 1102
#define IDC_PICK_SPIN_Y 1103
#define IDC_PICK_SPIN_K 1104
#define IDC_PICK_PCT_C 1058
#define IDC_PICK_PCT_M 1059
#define IDC_PICK_PCT_Y 1060
#define IDC_PICK_PCT_K 1061
#define IDC_PICK_KIND 1157
#define IDC_PICK_256 1041

// Device link
#define IDC_LINK_CORRECTION 1036
#define IDC_LINK_TARGET 1038
#define IDC_LINK_PRINTER 1039
#define IDC_LINK_KCORR 1040
#define IDC_LINK_OUTPUT 1047
#define IDC_LINK_BROWSE_CORRECTION 1031
#define IDC_LINK_BROWSE_TARGET 1032
#define IDC_LINK_BROWSE_PRINTER 1033
#define IDC_LINK_BROWSE_KCORR 1034
#define IDC_LINK_BROWSE_OUTPUT 1035
#define IDC_LINK_INTENT0 1048
#define IDC_LINK_INTENT1 1049
#define IDC_LINK_INTENT2 1050
#define IDC_LINK_SEP0 1043
#define IDC_LINK_SEP1 1041
#define IDC_LINK_SEP2 1042
#define IDC_LINK_PAPER0 1044
#define IDC_LINK_PAPER1 1045
#define IDC_LINK_PAPER2 1046
#define IDC_LINK_SWATCH 1180
#define IDC_LINK_ATT_LABEL 1181
#define IDC_LINK_ATT 1037
#define IDC_LINK_ATT_UNIT 1182

// Profile editor frame
#define IDC_PF_TABS 2001
#define IDC_PF_NAME 2002
#define IDC_PF_COMMENT 2003
#define IDC_PF_SAVE 2004
#define IDC_PF_SAVEAS 2005
#define IDC_PF_NEW 2006

// Tone editors (the file editors and the profile editor's tone page)
#define IDC_TONE_GRAPH 2101
#define IDC_TONE_XBAR 2102
#define IDC_TONE_YBAR 2103
#define IDC_TONE_INPUT 2104  // 2104..2107: one per channel on the tone page
#define IDC_TONE_EDIT 2110   // 2110..2115: C, M, Y, K, GCR, UCR
#define IDC_TONE_ALL 2120
#define IDC_TONE_BUTTON 2121  // 2121..2126: C, M, Y, K, GCR, UCR
#define IDC_TONE_CONTRAST 2130
#define IDC_TONE_RESET 2131
#define IDC_TONE_TITLE 2132
#define IDC_TONE_NEW 2133
#define IDC_TONE_SAVE 2134
#define IDC_TONE_SAVEAS 2135
#define IDC_DCC_DPIX 2140
#define IDC_DCC_DPIY 2141
#define IDC_DCC_WINK 2142
#define IDC_DCC_LCLM 2143
#define IDC_TONE_SET_IN 2150
#define IDC_TONE_SET_OUT 2151

// Colour-correction page
#define IDC_CUBE_FIELD 2201
#define IDC_CUBE_SAT_MARK 2202
#define IDC_CUBE_HUE_MARK 2203
#define IDC_CUBE_LIGHT 2204
#define IDC_CUBE_LIGHT_MARK 2205
#define IDC_CUBE_BLACK 2206
#define IDC_CUBE_BLACK_MARK 2207
#define IDC_CUBE_PICK 2210      // 2210..2213: picked C, M, Y, K edits
#define IDC_CUBE_PICK_SPIN 2214 // 2214..2217
#define IDC_CUBE_NOW 2220       // 2220..2223: current output statics
#define IDC_CUBE_WANT 2224      // 2224..2227: desired output edits
#define IDC_CUBE_WANT_SPIN 2228 // 2228..2231
#define IDC_CUBE_UNIT 2232      // 2232..2243: "%" statics
#define IDC_CUBE_HEAD 2244
#define IDC_CUBE_SWATCH 2245
#define IDC_CUBE_SAT 2246
#define IDC_CUBE_HUE 2247
#define IDC_CUBE_LIGHT_RANGE 2248
#define IDC_CUBE_BLACK_RANGE 2249
#define IDC_CUBE_RESULT 2250
#define IDC_CUBE_256 2251
#define IDC_CUBE_APPLY 2252
#define IDC_CUBE_RESET 2253

// Calibration editor
#define IDC_CAL_TITLE 2301
#define IDC_CAL_DATE 2302
#define IDC_CAL_USE 2303
#define IDC_CAL_CHANNELS 2304
#define IDC_CAL_COMBO 2305
#define IDC_CAL_RELATIVE 2306
#define IDC_CAL_X 2307
#define IDC_CAL_Y 2308
#define IDC_CAL_XPCT 2309
#define IDC_CAL_YPCT 2310
#define IDC_CAL_SET 2311
#define IDC_CAL_RESET 2312
#define IDC_CAL_SAVE 2313
#define IDC_CAL_NEW 2314
#define IDC_CAL_SAVEAS 2315
#define IDC_CAL_GRAPH 2316
#define IDC_CAL_XBAR 2317
#define IDC_CAL_YBAR 2318
#define IDC_CAL_OUT_LABEL 2319
#define IDC_CAL_IN_LABEL 2320

#endif
