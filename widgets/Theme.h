#pragma once

// Colours, sizes, durations and easing of the whole UI, in one place.
// Colours are 32-bit ARGB; sizes are device-independent pixels; font sizes are
// the design's sizes on the 96-dpi canvas (see font()).

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Theme {

// ---- palette --------------------------------------------------------------
inline constexpr QRgb Brand = 0xFF018ABE; // toolbars, titles
inline constexpr QRgb BrandDark = 0xFF02457A; // dark blue buttons and values
inline constexpr QRgb BrandLight = 0xFF97CADB; // small brand line
inline constexpr QRgb Band = 0xFFE8F1F4; // bands
inline constexpr QRgb Value = 0xFF6F6F6F; // values
inline constexpr QRgb White = 0xFFFFFFFF;
inline constexpr QRgb Black = 0xFF000000;
inline constexpr QRgb Muted = 0xFF8B8B8B; // secondary texts, dimmed choices
inline constexpr QRgb FocusRing = BrandDark;
inline constexpr int FocusRingWidth = 2; // the ring of a control focused from the keyboard
inline constexpr int FocusRingRadius = 4; // its corners on a control with square ones
inline constexpr QRgb FocusRingInner = 0xFFFFFFFF; // the ring's inner line: it shows on a dark control too
inline constexpr int ButtonRadius = 6; // the corners of a filled push button
// A barcode scanner types a whole code within a few milliseconds per key: digits closer
// together than this belong to one scan.
inline constexpr int ScanKeyGap = 60;
// One display frame: keys closer together than this are more than a screen can show one by
// one, so a field paints them together (see TRepaintPacer).
inline constexpr int DisplayFrame = 16;

// ---- message dialog -------------------------------------------------------
inline constexpr QRgb KindSuccess = 0xFF35BD27;
inline constexpr QRgb KindWarning = 0xFFF3A867;
inline constexpr QRgb KindError = 0xFFE64D4D;
inline constexpr QRgb KindInfo = 0xFF3085D6;
inline constexpr QRgb KindQuestion = 0xFFAAAAAA;
inline constexpr QRgb KindColours[5] = { KindSuccess, KindWarning, KindError, KindInfo, KindQuestion };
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
inline constexpr int FontDialogTitleMin = 16; // a long title shrinks down to this on one line,
inline constexpr int FontDialogTitleFloor = 13; // then wraps to two lines, never below this
inline constexpr int FontDialogMessageMin = 12; // a long message shrinks down to this, then the box grows
inline constexpr int DialogScreenMargin = 10; // the tallest box keeps this far from the screen's edges
inline constexpr int DialogMessageGap = 6; // between the message's last line and the buttons
inline constexpr int DialogScrollRoom = 8; // the message's width given up to a scroll bar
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
// The overlay comes on screen one display frame into its fade (the veil then at 0.7 × 16/200
// opacity): a query answered sooner never darkens the screen.
inline constexpr int LoadingFirstFrame = 16;
inline constexpr int DurLoadingTurn = 800;

// ---- bottom sheet ---------------------------------------------------------
inline constexpr QRgb SheetTitle = Muted;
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
inline constexpr int SheetCancelGap = 10; // between the sheet and the cancel box
inline constexpr int SheetRestBottom = SheetCancelHeight + 20;
inline constexpr int SheetHiddenExtra = 100;
inline constexpr int SheetInitialHeight = 200;
inline constexpr int FontSheetTitle = 15;
inline constexpr int FontSheetCancel = 17;
inline constexpr int DurSheetVeil = 200;
inline constexpr int DurSheetSlide = 300;

// ---- text sheet (a long answer over a window: the IBS/CBS classification) ----
inline constexpr int TextSheetTop = 40; // the dimmed window shows above the sheet
inline constexpr int TextSheetPad = 14; // the texts, from the sheet's edges
inline constexpr int TextSheetLineGap = 10; // between two titled texts
inline constexpr int FontTextSheetTitle = 16;
inline constexpr int FontTextSheetLabel = 12;
inline constexpr int FontTextSheetText = 13;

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

// ---- start screen and field editor ----------------------------------------
inline constexpr QRgb BrandPale = 0xFFD3E7EE; // inner disc of the notice pictures
inline constexpr QRgb UpdateBand = 0xFF42598B; // band of the update notice
inline constexpr QRgb Danger = 0xFFB00C0C; // disconnect link, error line
inline constexpr QRgb Tomato = 0xFFFF6347; // accuracy notice under the terms
inline constexpr QRgb MenuCancel = 0xFFEC0A0A; // cancel line of the account menus
inline constexpr QRgb FieldBorder = 0xFFC8D6DC; // login boxes, scroll handle
inline constexpr QRgb EditorBorder = 0xFFC8C8C8; // field editor boxes
inline constexpr QRgb FieldText = 0xFF454545; // text typed into a box
inline constexpr QRgb RowSeparator = 0xFFDDE6EA; // line under an account row
inline constexpr QRgb Pale = 0xFFE0E0E0; // month buttons, a greyed arrow
inline constexpr QRgb HeaderButtonPressed = qRgba(255, 255, 255, 40); // veil over a pressed header button

inline constexpr int WindowWidth = 400;
inline constexpr int WindowHeight = 670;
inline constexpr int HeaderHeight = 60;
inline constexpr int AccountRowHeight = 40;
inline constexpr int AccountListHeightCreate = 370;
inline constexpr int AccountListHeightUpdate = 410;
inline constexpr int AccountFormHeight = 600;
inline constexpr int LoginBottomMargin = 70;
inline constexpr int LoginBottomMarginKeyboard = 160; // with the on-screen keyboard up
inline constexpr int NoticeCircleSize = 200;
inline constexpr int NoticeHiddenBelow = 50; // a hidden notice waits this far below the window
inline constexpr int EditorCentreWidth = 360;
inline constexpr int EditorCentreMargin = 20;
inline constexpr int EditorMemoHeight = 100;
inline constexpr int EditorMonthStripHeight = 104;
inline constexpr int DurFirstAccessPause = 900; // end of the first account refresh -> login tab
// How long the first showing waits for its first paint before finishing its set-up anyway.
inline constexpr int DurFirstPaintWait = 250;

// ---- consultation and detail windows --------------------------------------
inline constexpr QRgb ChooserItem = 0xFFDCEDF3; // items of the invoice-purpose choosers
inline constexpr QRgb PanelSeparator = 0xFFD9E6EB; // line under a panel row and a "Mais" row
inline constexpr QRgb ValueFaint
    = qRgba(qRed(Value), qGreen(Value), qBlue(Value), 204); // footnote under the panel
inline constexpr QRgb AdvertTitle = UpdateBand;
inline constexpr QRgb AdvertVeil = qRgba(0, 0, 0, 150);
inline constexpr QRgb MenuTitle = Value; // title of the invoice-type menus

inline constexpr int ToolbarHeight = HeaderHeight;
inline constexpr int ToolbarSide = 56; // room for the back button at either side
inline constexpr int ToolbarBackSize = 44;
inline constexpr int ToolbarBackIcon = 30;
inline constexpr int ToolbarBackRadius = 8;
inline constexpr int SearchBarHeight = 60; // the search bar of the four search pages
inline constexpr int SearchBarSide = 10;
inline constexpr int SearchBarTop = 9;
inline constexpr int SearchFieldRadius = 21;
inline constexpr int SearchFieldPadLeft = 12;
inline constexpr int SearchFieldPadRight = 4;
inline constexpr int SearchFieldPadV = 3;
inline constexpr int SearchFieldSpacing = 6;
inline constexpr int SearchIconSize = 20;
inline constexpr int SearchButtonWidth = 86;
inline constexpr int SearchButtonHeight = 34;
inline constexpr int SearchButtonRadius = SearchButtonHeight / 2;
inline constexpr int MenuBarHeight = 60;
inline constexpr int PanelHeaderHeight = 50;
inline constexpr int PanelButtonHeight = 34;
inline constexpr int PanelButtonRadius = 6;
inline constexpr int PanelButtonPadding = 8;
inline constexpr int PanelRowTitleWidth = 110; // at least; the longest title of a panel sets it
inline constexpr int PanelRowSide = 12; // a row's text and separator keep this far from the sides
inline constexpr int PanelHeaderSide = 8; // the header buttons of a panel, from the sides
inline constexpr int PanelRowHeight = 30;
inline constexpr int PanelRowIcon = 18; // the mark and the arrow of a row that opens a sheet
inline constexpr QRgb PanelRowPressed = Band; // a row that opens a sheet, while pressed
inline constexpr int ProductPhotoSize = 160; // product page
inline constexpr int DetailPhotoSize = 170; // detail window
inline constexpr int AdvertCardWidth = 340;
inline constexpr int AdvertCardHeight = 630;
inline constexpr int AdvertCardRadius = 12;
inline constexpr int AdvertPictureWidth = 300;
inline constexpr int AdvertPictureHeight = 450;
inline constexpr qreal MenuEntrySelectedOpacity = 1.0;
inline constexpr qreal MenuEntryOtherOpacity = 0.5;
inline constexpr qreal MenuVeilOpacity = 0.4; // behind the invoice-type menus

inline constexpr int FontToolbarBrand = 10;
inline constexpr int FontToolbarTitle = 20;
inline constexpr int FontSearch = 14;
inline constexpr int FontMenuEntry = 10;
inline constexpr int FontPanelButton = 12;
inline constexpr int FontPanelRowTitle = 12;
inline constexpr int FontPanelValue = 13;
inline constexpr int FontPanelFootnote = 10;
inline constexpr int FontInvoiceTitle = 15;
inline constexpr int FontMoreTitle = 13;
inline constexpr int FontMoreValue = 14;
inline constexpr int FontVersion = 12;
inline constexpr int FontAdvertTitle = 18;
inline constexpr int FontMenuTitle = 13;
inline constexpr int FontMenuItem = 17;
inline constexpr int FontPurposeTitle = 17;
inline constexpr int FontPurposeItem = FontChooserItem;
inline constexpr int FontPurposeItemLong = 14; // the outgoing purposes: longer texts

// Catalogue pages: start pictures and list items.
inline constexpr QRgb CatalogItemText = 0xFF676767;
inline constexpr QRgb CatalogCaption = 0xFF888888;
inline constexpr int CatalogHelpBandHeight = 155;
inline constexpr QSize CatalogHelpPicture { 300, 145 };
inline constexpr int CatalogPromoBandHeight = 204;
inline constexpr int CatalogPromoBottomMargin = 20;
inline constexpr QSize CatalogPromoPicture { 300, 184 };
inline constexpr QSize CatalogNothingPicture { 300, 184 };
inline constexpr int CatalogNothingBottomMargin = 30;
inline constexpr int CatalogItemHeight = 80;
inline constexpr int CatalogTitleWidthCut = 104; // title width = list width - this
inline constexpr QRect CatalogTitleRect { 85, 7, 268, 30 };
inline constexpr QRect CatalogPhotoRect { 7, 5, 70, 70 };
inline constexpr QRect CatalogNcmTitRect { 85, 42, 70, 15 };
inline constexpr QRect CatalogNcmRect { 85, 56, 70, 17 };
inline constexpr QRect CatalogCestTitRect { 170, 42, 65, 15 };
inline constexpr QRect CatalogCestRect { 170, 56, 65, 17 };
inline constexpr QRect CatalogIcmsTitRect { 250, 42, 50, 15 };
inline constexpr QRect CatalogIcmsRect { 250, 56, 50, 17 };
inline constexpr int CatalogOkSize = 30;
inline constexpr int CatalogOkRightMargin = 7;
inline constexpr int CatalogOkTop = 43;
inline constexpr int FontCatalogTitle = 11;
inline constexpr int FontCatalogCaption = 10;
inline constexpr int FontCatalogValue = 11;

// ---- batch lookup window ---------------------------------------------------
inline constexpr QRgb BatchDiffers = 0xFFFDEBD3; // a cell that differs from the shop's list
inline constexpr QRgb BatchDiffersText = 0xFF9C4A00; // its text
inline constexpr QRgb BatchFailed = KindError; // a failed or refused code
inline constexpr QRgb BatchGrid = PanelSeparator; // table grid and frames
inline constexpr QRgb BatchDisabled = 0xFFB8C7CE; // a button that cannot be pressed now
inline constexpr int BatchWindowWidth = 1180;
inline constexpr int BatchWindowHeight = 720;
inline constexpr int BatchMinWidth = 900;
inline constexpr int BatchMinHeight = 560;
inline constexpr int BatchSideWidth = 380; // the list column (the invoice-type chooser lives there)
inline constexpr int BatchButtonHeight = 38;
inline constexpr int BatchRowHeight = 26;
inline constexpr int BatchColumnMax = 300;
inline constexpr int FontBatch = 13;
inline constexpr int FontBatchTitle = 15;
inline constexpr int DurBatchRecheck = 300; // quiet time after typing in the paste box
inline constexpr int DurBatchSummary = 250; // the summary line follows a run this often
inline constexpr int DurBatchRows = 100; // a run's new rows and progress are shown this often

// Style-sheet pieces built from the palette, so that no screen writes a colour itself.

// A colour as style sheets write it: #rrggbb, or rgba() when it is not opaque.
inline QString css(QRgb c)
{
    if (qAlpha(c) == 255)
        return QColor(c).name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// `selector { body }`.
inline QString rule(const QString &selector, const QString &body)
{
    return selector + QStringLiteral(" { ") + body + QStringLiteral(" }");
}

// Text colour and size, optionally bold and over a transparent background.
inline QString textStyle(QRgb colour, int px, bool bold = false, bool clearBackground = false)
{
    QString s = QStringLiteral("color: %1; font-size: %2px;").arg(css(colour)).arg(px);
    if (bold)
        s += QStringLiteral(" font-weight: bold;");
    if (clearBackground)
        s += QStringLiteral(" background: transparent;");
    return s;
}

// A flat rounded fill, with a one-pixel border of the same colour when asked.
inline QString fillStyle(QRgb fill, int radius, bool border = false)
{
    QString s = QStringLiteral("background: %1;").arg(css(fill));
    if (border)
        s += QStringLiteral(" border: 1px solid %1;").arg(css(fill));
    return s + QStringLiteral(" border-radius: %1px;").arg(radius);
}

// A filled push button with white bold text, darker when pressed, its corners ButtonRadius (the
// keyboard's focus ring is TKeyboardNavigation's).
inline QString buttonStyle(QRgb fill, QRgb pressed, int fontPx, int paddingLeft = 0)
{
    QString body
        = QStringLiteral("background: %1; color: %2; border: none; border-radius: %3px; font-size: %4px;"
                         " font-weight: bold;")
              .arg(css(fill), css(White))
              .arg(ButtonRadius)
              .arg(fontPx);
    if (paddingLeft > 0)
        body += QStringLiteral(" padding-left: %1px;").arg(paddingLeft);
    return rule(QStringLiteral("QPushButton"), body)
        + rule(QStringLiteral("QPushButton:pressed"), QStringLiteral("background: %1;").arg(css(pressed)));
}

// A white rounded text box for the comma-separated `selectors` (QLineEdit, QPlainTextEdit),
// its border turning `focus` while it has focus.
inline QString editBoxStyle(
    const QString &selectors, QRgb border, QRgb focus, int focusWidth, int padV, int padH, int fontPx)
{
    const QStringList list = selectors.split(QStringLiteral(", "));
    return rule(selectors,
               QStringLiteral("background: %1; border: 1px solid %2; border-radius: 6px; padding: %3px %4px;"
                              " color: %5; font-size: %6px;")
                   .arg(css(White), css(border))
                   .arg(padV)
                   .arg(padH)
                   .arg(css(FieldText))
                   .arg(fontPx))
        + rule(list.join(QStringLiteral(":focus, ")) + QStringLiteral(":focus"),
            QStringLiteral("border: %1px solid %2;").arg(focusWidth).arg(css(focus)));
}

// A thin vertical scroll bar: a rounded handle on a transparent groove, no arrows.
inline QString scrollBarStyle(QRgb handle)
{
    return rule(QStringLiteral("QScrollBar:vertical"),
               QStringLiteral("width: 5px; background: transparent; margin: 0;"))
        + rule(QStringLiteral("QScrollBar::handle:vertical"),
            QStringLiteral("background: %1; border-radius: 2px; min-height: 30px;").arg(css(handle)))
        + rule(QStringLiteral("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"),
            QStringLiteral("height: 0;"))
        + rule(QStringLiteral("QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"),
            QStringLiteral("background: transparent;"));
}

// An icon button on a coloured header: no frame, a round white veil when pressed.
inline QString headerButtonStyle(int radius)
{
    return rule(QStringLiteral("QToolButton"), QStringLiteral("border: none; background: transparent;"))
        + rule(QStringLiteral("QToolButton:pressed"),
            QStringLiteral("background: %1; border-radius: %2px;").arg(css(HeaderButtonPressed)).arg(radius));
}

// A month calendar whose navigation bar and selected day are `accent` with white text.
inline QString calendarStyle(QRgb accent, int dayPx)
{
    return rule(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar"),
               QStringLiteral("background: %1;").arg(css(accent)))
        + rule(QStringLiteral("QCalendarWidget QToolButton"),
            QStringLiteral("color: %1; font-weight: bold; background: transparent;").arg(css(White)))
        // The month's menu is opened by its name; no small grey triangle beside it.
        + rule(QStringLiteral("QCalendarWidget QToolButton::menu-indicator"),
            QStringLiteral("image: none; width: 0px;"))
        + rule(QStringLiteral("QCalendarWidget QAbstractItemView"),
            QStringLiteral("selection-background-color: %1; selection-color: %2; font-size: %3px;")
                .arg(css(accent), css(White))
                .arg(dayPx));
}

// Text colour alone: the control keeps its own font.
inline QString inkStyle(QRgb colour)
{
    return QStringLiteral("color: %1;").arg(css(colour));
}

// The edit of a search bar, painted in the fill of the bar's field (`fill`, opaque) so that a
// key typed repaints the edit alone, not the field's rounded border under it.
inline QString searchEditStyle(QRgb ink, QRgb fill)
{
    return rule(
        QStringLiteral("QLineEdit"), QStringLiteral("background: %1; ").arg(css(fill)) + inkStyle(ink));
}

// The rounded field of a search bar (`selector` names it), around its icons, edit and button.
inline QString searchFieldStyle(const QString &selector, QRgb fill, QRgb border, int radius)
{
    return rule(selector,
        QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px;")
            .arg(css(fill), css(border))
            .arg(radius));
}

// A flat push button with white text in the control's own font: `pressed` fill while pressed.
// `paddingH` is the side padding of the text (none: the style's own).
inline QString flatButtonStyle(QRgb fill, QRgb pressed, int radius, int paddingH = -1)
{
    QString body = QStringLiteral("background: %1; color: %2; border: none; border-radius: %3px;")
                       .arg(css(fill), css(White))
                       .arg(radius);
    if (paddingH >= 0)
        body += QStringLiteral(" padding: 0px %1px;").arg(paddingH);
    return rule(QStringLiteral("QPushButton"), body)
        + rule(QStringLiteral("QPushButton:pressed"), QStringLiteral("background: %1;").arg(css(pressed)));
}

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
