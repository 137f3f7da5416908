#pragma once

// Sizes, fonts and colours of the catalogue pages and their items. Font sizes are the
// design's sizes on the 96-dpi canvas, set as pixel sizes (as the rest of the UI does).

#include <QColor>
#include <QRect>

namespace zn4::catalog {

// Search strip.
inline constexpr int kStripHeight = 60;
inline constexpr QRgb kStripFill = 0xFFE8F1F4;
inline constexpr QRgb kStripLine = 0xFF97CADB;
inline constexpr int kBoxMargin = 10;
inline constexpr int kBoxRadius = 4;
inline constexpr QRgb kBoxBorder = 0xFF8F8F8F;
inline constexpr int kSearchIcon = 34;
inline constexpr int kEditFontPt = 14;
inline constexpr QRgb kEditText = 0xFF454545;
inline constexpr int kButtonWidth = 60;
inline constexpr int kButtonHeight = 40;
inline constexpr int kButtonMargin = 5;
inline constexpr QRgb kButtonBlue = 0xFF018ABE;
inline constexpr QRgb kButtonBluePressed = 0xFF02457A;

// Pictures inside the list area.
inline constexpr int kHelpBandHeight = 155;
inline constexpr QSize kHelpPicture{300, 145};
inline constexpr int kPromoBandHeight = 204;
inline constexpr int kPromoBottomMargin = 20;
inline constexpr QSize kPromoPicture{300, 184};
inline constexpr QSize kNothingPicture{300, 184};
inline constexpr int kNothingBottomMargin = 30;

// Items.
inline constexpr int kItemHeight = 80;
inline constexpr int kPageSize = 20;     // products per server page
inline constexpr int kLookAhead = 5;     // the fifth-last item triggers the next page
// Longest stretch the UI thread spends taking a page's items into the list before it lets
// the window paint and answer again (a frame lasts 16 ms).
inline constexpr int kFatiaMs = 8;
inline constexpr int kTitleWidthCut = 104; // title width = list width - this
inline constexpr QRect kTitle{85, 7, 268, 30};
inline constexpr QRect kPhoto{7, 5, 70, 70};
inline constexpr QRect kNcmTit{85, 42, 70, 15};
inline constexpr QRect kNcm{85, 56, 70, 17};
inline constexpr QRect kCestTit{170, 42, 65, 15};
inline constexpr QRect kCest{170, 56, 65, 17};
inline constexpr QRect kIcmsTit{250, 42, 50, 15};
inline constexpr QRect kIcms{250, 56, 50, 17};
inline constexpr int kOkSize = 30;
inline constexpr int kOkRightMargin = 7;
inline constexpr int kOkTop = 43;
inline constexpr int kTitleFontPt = 11;
inline constexpr int kCaptionFontPt = 10;
inline constexpr int kValueFontPt = 11;
inline constexpr QRgb kTitleColour = 0xFF676767;
inline constexpr QRgb kCaptionColour = 0xFF888888;
inline constexpr QRgb kNcmColour = 0xFF018ABE;
inline constexpr QRgb kIcmsColour = 0xFF02457A;
inline constexpr QRgb kSeparator = 0xFFE8F1F4;

// Photos are kept at most this large (the detail window shows them 170 high).
inline constexpr int kPhotoKeepMax = 340;
// Decoded thumbnails kept per list: about three screens of rows (a screen shows 7). The
// other photos are kept compressed and decoded again when their rows come back into view.
inline constexpr int kThumbCacheRows = 24;

} // namespace zn4::catalog
