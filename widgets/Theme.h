#pragma once

// Colours, sizes, durations and easing of the whole UI, in one place.
// Colours are 32-bit ARGB; sizes are device-independent pixels; font sizes are
// the design's sizes on the 96-dpi canvas (see font()).

#include <QEasingCurve>
#include <QFont>
#include <QRgb>

namespace Theme {

// ---- palette --------------------------------------------------------------
inline constexpr QRgb Brand = 0xFF018ABE;      // toolbars, titles
inline constexpr QRgb BrandDark = 0xFF02457A;  // dark blue buttons and values
inline constexpr QRgb BrandLight = 0xFF97CADB; // small brand line
inline constexpr QRgb Band = 0xFFE8F1F4;       // bands
inline constexpr QRgb Value = 0xFF6F6F6F;      // values
inline constexpr QRgb White = 0xFFFFFFFF;
inline constexpr QRgb Black = 0xFF000000;
inline constexpr QRgb FocusRing = 0xFF02457A;

// ---- message dialog -------------------------------------------------------
inline constexpr QRgb KindSuccess = 0xFF35BD27;
inline constexpr QRgb KindWarning = 0xFFF3A867;
inline constexpr QRgb KindError = 0xFFE64D4D;
inline constexpr QRgb KindInfo = 0xFF3085D6;
inline constexpr QRgb KindQuestion = 0xFFAAAAAA;
inline constexpr QRgb KindColours[5] = {KindSuccess, KindWarning, KindError, KindInfo, KindQuestion};
inline constexpr QRgb DialogButton = KindInfo;
inline constexpr QRgb DialogTitle = 0xFF2C2C2C;
inline constexpr QRgb DialogMessage = 0xFF848484;
inline constexpr qreal DialogVeilOpacity = 0.7;
inline constexpr qreal DialogButtonPressedOpacity = 0.8;
inline constexpr int DialogBoxWidth = 280;
inline constexpr int DialogBoxHeight = 400;
inline constexpr int DialogBoxRadius = 6;
inline constexpr int DialogRingSize = 110;
inline constexpr int DialogRingTop = 40;
inline constexpr int DialogRingStroke = 3;
inline constexpr int DialogTitleTop = 30;
inline constexpr int DialogTitleHeight = 25;
inline constexpr int DialogSideMargin = 20;
inline constexpr int DialogMessageTop = 20;
inline constexpr int DialogButtonRowHeight = 50;
inline constexpr int DialogButtonRowSide = 10;
inline constexpr int DialogButtonRowBottom = 25;
inline constexpr int DialogButtonWidth = 190;
inline constexpr int DialogButtonRadius = 4;
inline constexpr int DialogBarHeight = 5;
inline constexpr int DialogBarRadius = 3;
inline constexpr int DialogMarkBottom = 5;
inline constexpr int FontDialogTitle = 19;
inline constexpr int FontDialogMessage = 15;
inline constexpr int FontDialogButton = 17;
inline constexpr int FontDialogMark = 70;
inline constexpr int DurDialogVeil = 150;
inline constexpr int DurDialogBox = 300;
inline constexpr int DelayDialogBox = 200;
inline constexpr int DurDialogRing = 400;
inline constexpr int DelayDialogRing = 100;
inline constexpr int DurDialogBar = 100;
inline constexpr int DurDialogFadeOut = 150;

// ---- loading overlay ------------------------------------------------------
inline constexpr QRgb LoadingInk = 0xFFFEFFFF;
inline constexpr qreal LoadingVeilOpacity = 0.7;
inline constexpr int LoadingRingSize = 25;
inline constexpr int LoadingRingBottom = 55;
inline constexpr int LoadingRingStroke = 2;
inline constexpr qreal LoadingRingSweep = 280;
inline constexpr int LoadingTextHeight = 70;
inline constexpr int LoadingTextSide = 100; // text is the screen's width minus this
inline constexpr int LoadingTextTop = 60;
inline constexpr int FontLoading = 13;
inline constexpr int DurLoadingFade = 200;
inline constexpr int DurLoadingTurn = 800;

// ---- bottom sheet ---------------------------------------------------------
inline constexpr QRgb SheetTitle = 0xFF8B8B8B;
inline constexpr QRgb SheetCancel = 0xFF087AF7;
inline constexpr QRgb SheetSeparator = 0xFFCCCCCC;
inline constexpr qreal SheetSeparatorOpacity = 0.4;
inline constexpr qreal SheetVeilOpacity = 0.5;
inline constexpr int SheetSide = 10;
inline constexpr int SheetRadius = 10;
inline constexpr int SheetTitleHeight = 40;
inline constexpr int SheetTitleSide = 15;
inline constexpr int SheetItemHeight = 55;
inline constexpr int SheetItemSide = 10;
inline constexpr int SheetCancelHeight = 50;
inline constexpr int SheetCancelGap = 10;   // between the sheet and the cancel box
inline constexpr int SheetRestBottom = SheetCancelHeight + 20;
inline constexpr int SheetHiddenExtra = 100;
inline constexpr int SheetInitialHeight = 200;
inline constexpr int FontSheetTitle = 15;
inline constexpr int FontSheetCancel = 17;
inline constexpr int DurSheetVeil = 200;
inline constexpr int DurSheetSlide = 300;

// ---- full-screen chooser --------------------------------------------------
inline constexpr QRgb ChooserText = 0xFF1F2035;
inline constexpr QRgb ChooserSubTitle = 0xFF9E9EB4;
inline constexpr int ChooserSide = 20;
inline constexpr int ChooserTitleHeight = 50;
inline constexpr int ChooserTitleTop = 50;
inline constexpr int ChooserTitleBottom = 10;
inline constexpr int ChooserSubTitleHeight = 20;
inline constexpr int ChooserSubTitleTopAlone = 50;
inline constexpr int ChooserSubTitleTop = 10;
inline constexpr int ChooserSubTitleBottom = 10;
inline constexpr int ChooserListTop = 20;
inline constexpr int ChooserListBottom = 20;
inline constexpr int ChooserItemHeight = 60;
inline constexpr int ChooserItemGap = 10;
inline constexpr int ChooserItemRadius = 6;
inline constexpr int ChooserItemTextSide = 10;
inline constexpr int ChooserBackSize = 48;
inline constexpr int ChooserBackX = 13;
inline constexpr int ChooserBackY = 5;
inline constexpr int ChooserHiddenExtra = 100;
inline constexpr int FontChooserTitle = 18;
inline constexpr int FontChooserSubTitle = 15;
inline constexpr int FontChooserItem = 15;
inline constexpr int DurChooserSlide = 300;

// ---- tab slides -----------------------------------------------------------
inline constexpr int DurSlide = 250;
inline constexpr QEasingCurve::Type EaseSlide = QEasingCurve::InOutCirc;

// The design's font sizes are sizes on a 96-dpi canvas, where one unit is one
// device-independent pixel: set as pixel sizes they keep fitting the boxes the
// design gives them, whatever the screen's dpi, and scale with the device
// pixel ratio.
inline QFont font(int size, bool bold = false)
{
    QFont f;
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

} // namespace Theme
