// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingPage/SettingWidgetForm.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>
#include <initializer_list>
#include <iterator>

#include "common/FormParts.h"
#include "ziraz/controls.h"

namespace Ui {

namespace {

// A section of the page: a title over a grid of labelled rows, in a column
// of its own.
struct SectionSpec {
    // These are object names for the column layout, its title row, the title label and the grid.
    const char* column;
    const char* titleRow;
    const char* title;
    const char* grid;
};

// setupUi stacks the three sections in this order: enforce, playback, alarm.
constexpr SectionSpec kEnforceSection{"verticalLayout", "horizontalLayout", "label_2", "gridLayout"};
constexpr SectionSpec kPlaybackSection{"verticalLayout_2", "horizontalLayout_3", "label_7", "gridLayout_2"};
constexpr SectionSpec kAlarmSection{"verticalLayout_3", "horizontalLayout_28", "m_pAlarmSettingLabel", "gridLayout_4"};

// A labelled row of a section's grid: a right-aligned label followed by the
// row's fields, which sit in a box of their own when the row names one.
struct RowSpec {
    // The cell of the row's layout in the section grid, one row high and one column wide.
    int gridRow;
    int gridColumn;
    // Object names for the row layout and its label.
    const char* layout;
    const char* label;
    int labelWidth;        // the label's minimum width
    bool labelWidthFixed;  // the label is at most labelWidth wide as well
    int labelHeight;       // a fixed height, 0 for none
    const char* box;       // nullptr: the fields sit in the row itself
};

// A row choosing a folder or a file: an edit 315 x 30 and its chooser button.
struct ChooserRow {
    RowSpec row;
    const char* edit;
    const char* button;
    // These member pointers let AddChoosers store each created edit and button in the form's own
    // fields, so SettingWidget code reaches them under those names.
    ziraz::LineEdit* SettingWidget::*editMember;
    ziraz::ToolButton* SettingWidget::*buttonMember;
};

// Both evidence rows share grid row 0, side by side in columns 0 and 1. Only the first label has a
// fixed width.
constexpr ChooserRow kEvidenceChoosers[] = {
    {{0, 0, "horizontalLayout_11", "label_5", 165, true, 0, "horizontalLayout_2"},
     "evidenceVideoSavePathLineEdit",
     "evidenceVideoSaveBtn",
     &SettingWidget::evidenceVideoSavePathLineEdit,
     &SettingWidget::evidenceVideoSaveBtn},
    {{0, 1, "horizontalLayout_12", "label_6", 200, false, 0, "horizontalLayout_9"},
     "evidencePicSavePahtLineEdit",
     "evidencePicSavePahtBtn",
     &SettingWidget::evidencePicSavePahtLineEdit,
     &SettingWidget::evidencePicSavePahtBtn},
};

// The first three rows sit in column 0, rows 0 to 2. The voice row sits in column 1, row 3, next
// to the decode frame row.
constexpr ChooserRow kPlaybackChoosers[] = {
    {{0, 0, "horizontalLayout_14", "label_11", 165, false, 0, "horizontalLayout_4"},
     "picSavePahtLineEdit",
     "savePicBtn",
     &SettingWidget::picSavePahtLineEdit,
     &SettingWidget::savePicBtn},
    {{1, 0, "horizontalLayout_13", "label_10", 165, false, 0, "horizontalLayout_6"},
     "clipFileSavePathEdit",
     "clipFileSaveBtn",
     &SettingWidget::clipFileSavePathEdit,
     &SettingWidget::clipFileSaveBtn},
    {{2, 0, "horizontalLayout_10", "label_15", 165, false, 0, "horizontalLayout_8"},
     "downLoadFileSavePathEdit",
     "downLoadFileSaveBtn",
     &SettingWidget::downLoadFileSavePathEdit,
     &SettingWidget::downLoadFileSaveBtn},
    {{3, 1, "horizontalLayout_21", "label_20", 200, false, 0, "horizontalLayout_20"},
     "voiceEdit",
     "voiceSaveBtn",
     &SettingWidget::voiceEdit,
     &SettingWidget::voiceSaveBtn},
};

// The speed rows fill column 1, rows 0 to 2. Column 0, rows 3 to 7, holds the decode, key, map and
// video rows below the chooser rows.
constexpr RowSpec kSpeedAlarmRow{0, 1, "horizontalLayout_17", "label_8", 200, false, 0, nullptr};
constexpr RowSpec kSpeedUnitRow{1, 1, "horizontalLayout_18", "label_18", 200, false, 0, nullptr};
constexpr RowSpec kSpeedValueRow{2, 1, "horizontalLayout_19", "label_19", 200, false, 0, nullptr};
constexpr RowSpec kDecodeFrameRow{3, 0, "horizontalLayout_15", "label_16", 165, false, 0, nullptr};
constexpr RowSpec kSecretKeyRow{4, 0, "horizontalLayout_16", "label_17", 165, false, 0, nullptr};
// The two rows holding a radio pair fix their label height at 31, the same fixed height MakeRadio
// gives the radios.
constexpr RowSpec kMapTypeRow{5, 0, "horizontalLayout_23", "label_3", 165, false, 31, "horizontalLayout_24"};
constexpr RowSpec kMapKeyRow{6, 0, "horizontalLayout_25", "label_4", 165, false, 0, "horizontalLayout_26"};
constexpr RowSpec kVideoTypeRow{7, 0, "horizontalLayout_27", "label_9", 165, false, 31, "horizontalLayout_31"};
constexpr RowSpec kChannelRow{0, 0, "horizontalLayout_29", "m_pChannelNumLabel", 165, false, 0, "horizontalLayout_30"};

// The label texts (translation context "SettingWidget"); nullptr for a label
// that stays empty.
constexpr FormCaption kCaptions[] = {
    {"label_2", QT_TRANSLATE_NOOP("SettingWidget", "Enforce Setting")},
    {"label_5", QT_TRANSLATE_NOOP("SettingWidget", "Evidence Path:")},
    {"label_6", QT_TRANSLATE_NOOP("SettingWidget", "Evidence Picture:")},
    {"label_7", QT_TRANSLATE_NOOP("SettingWidget", "Playback Setting")},
    {"label_3", QT_TRANSLATE_NOOP("SettingWidget", "Map Type:")},
    {"label_8", nullptr},
    {"label_17", QT_TRANSLATE_NOOP("SettingWidget", "Secret Key:")},
    {"label_15", QT_TRANSLATE_NOOP("SettingWidget", "Download Path:")},
    {"label_11", QT_TRANSLATE_NOOP("SettingWidget", "Picuure Path:")},
    {"label_10", QT_TRANSLATE_NOOP("SettingWidget", "Clip Path:")},
    {"label_18", QT_TRANSLATE_NOOP("SettingWidget", "Speed Unit:")},
    {"label_20", QT_TRANSLATE_NOOP("SettingWidget", "Voice(<1s):")},
    {"label_16", QT_TRANSLATE_NOOP("SettingWidget", "Decode Frame Type:")},
    {"label_19", QT_TRANSLATE_NOOP("SettingWidget", "Speed Value:")},
    {"label_4", QT_TRANSLATE_NOOP("SettingWidget", "Map Key:")},
    {"label_9", QT_TRANSLATE_NOOP("SettingWidget", "Download Video Type:")},
    {"m_pAlarmSettingLabel", QT_TRANSLATE_NOOP("SettingWidget", "Alarm Setting")},
    {"m_pChannelNumLabel", QT_TRANSLATE_NOOP("SettingWidget", "TheChannelNumber:")},
};

// Uses the same context as kCaptions, so all of the page's texts come from one translation
// context.
QString Tr(const char* text) { return QCoreApplication::translate("SettingWidget", text); }

QHBoxLayout* MakeRow(const char* name) {
    QHBoxLayout* row = new QHBoxLayout();
    row->setObjectName(QLatin1String(name));
    return row;
}

// Expanding takes up spare width, while Fixed28 keeps a 28-pixel gap that does not grow.
QSpacerItem* Expanding() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }
QSpacerItem* Fixed28() { return new QSpacerItem(28, 20, QSizePolicy::Fixed, QSizePolicy::Minimum); }

template <typename Edit>
Edit* MakeEdit(QWidget* page, const char* name, int minWidth, int maxWidth, int height) {
    Edit* edit = new Edit(page);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumSize(minWidth, height);
    edit->setMaximumSize(maxWidth, height);
    return edit;
}

ziraz::ToolButton* MakeChooser(QWidget* page, const char* name) {
    ziraz::ToolButton* button = new ziraz::ToolButton(page);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(30, 30);
    button->setMaximumSize(30, 30);
    return button;
}

ziraz::RadioButton* MakeRadio(QWidget* page, const char* name) {
    ziraz::RadioButton* radio = new ziraz::RadioButton(page);
    radio->setObjectName(QLatin1String(name));
    radio->setMinimumHeight(31);
    radio->setMaximumHeight(31);
    // Auto-exclusivity is off here. SettingWidget::initConnect puts each pair in a QButtonGroup,
    // which is what makes them exclusive.
    radio->setAutoExclusive(false);
    return radio;
}

ziraz::ComboBox* MakeCombo(QWidget* page, const char* name) {
    ziraz::ComboBox* combo = new ziraz::ComboBox(page);
    combo->setObjectName(QLatin1String(name));
    // Combo boxes stretch horizontally and keep a fixed height.
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

// The section's column (title row, then its grid) goes into `sections`; the
// grid is returned for the rows.
QGridLayout* AddSection(QWidget* page, QVBoxLayout* sections, const SectionSpec& spec) {
    QVBoxLayout* column = new QVBoxLayout();
    // Keeps 20 pixels between the title row and its grid.
    column->setSpacing(20);
    column->setObjectName(QLatin1String(spec.column));
    QHBoxLayout* titleRow = MakeRow(spec.titleRow);
    ziraz::Label* title = new ziraz::Label(page);
    title->setObjectName(QLatin1String(spec.title));
    titleRow->addWidget(title);
    // Pushes the title to the left end of its row.
    titleRow->addItem(Expanding());
    column->addLayout(titleRow);
    QGridLayout* grid = new QGridLayout();
    grid->setObjectName(QLatin1String(spec.grid));
    column->addLayout(grid);
    sections->addLayout(column);
    return grid;
}

void AddRow(QWidget* page, QGridLayout* grid, const RowSpec& spec, std::initializer_list<QWidget*> fields) {
    QHBoxLayout* row = MakeRow(spec.layout);
    ziraz::Label* label = new ziraz::Label(page);
    label->setObjectName(QLatin1String(spec.label));
    label->setMinimumWidth(spec.labelWidth);
    if (spec.labelWidthFixed) label->setMaximumWidth(spec.labelWidth);
    if (spec.labelHeight > 0) {
        label->setMinimumHeight(spec.labelHeight);
        label->setMaximumHeight(spec.labelHeight);
    }
    // Right-aligned labels put their text directly against the fields.
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(label);
    // When the spec names a box, the fields go into that nested layout, which is added after the
    // label. Otherwise they go straight into the row after the label.
    QHBoxLayout* box = spec.box ? MakeRow(spec.box) : row;
    for (QWidget* field : fields) box->addWidget(field);
    if (box != row) row->addLayout(box);
    grid->addLayout(row, spec.gridRow, spec.gridColumn, 1, 1);
}

void AddChoosers(SettingWidget* ui, QWidget* page, QGridLayout* grid, const ChooserRow* rows, const ChooserRow* end) {
    for (; rows != end; ++rows) {
        ziraz::LineEdit* edit = MakeEdit<ziraz::LineEdit>(page, rows->edit, 315, 315, 30);
        ziraz::ToolButton* button = MakeChooser(page, rows->button);
        // Sets the form member for this row through its member pointer before the row is laid out.
        ui->*rows->editMember = edit;
        ui->*rows->buttonMember = button;
        AddRow(page, grid, rows->row, {edit, button});
    }
}

}  // namespace

void SettingWidget::setupUi(QWidget* page) {
    // A page that already has an object name keeps it.
    if (page->objectName().isEmpty()) page->setObjectName(QStringLiteral("SettingWidget"));
    page->resize(1162, 859);

    QGridLayout* pageGrid = new QGridLayout(page);
    pageGrid->setSpacing(6);
    pageGrid->setContentsMargins(11, 11, 11, 11);
    pageGrid->setObjectName(QStringLiteral("gridLayout_6"));
    QVBoxLayout* sections = new QVBoxLayout();
    sections->setSpacing(40);
    sections->setObjectName(QStringLiteral("verticalLayout_6"));

    QGridLayout* enforce = AddSection(page, sections, kEnforceSection);
    enforce->setSpacing(6);
    AddChoosers(this, page, enforce, std::begin(kEvidenceChoosers), std::end(kEvidenceChoosers));
    // Column 2 of row 0 holds a fixed 28-pixel gap to the right of the evidence picture row.
    enforce->addItem(Fixed28(), 0, 2, 1, 1);

    QGridLayout* playback = AddSection(page, sections, kPlaybackSection);
    playback->setSpacing(6);
    // -1 keeps the style's margins on the left, top and right; only the bottom margin becomes 10.
    playback->setContentsMargins(-1, -1, -1, 10);
    AddChoosers(this, page, playback, std::begin(kPlaybackChoosers), std::end(kPlaybackChoosers));
    speedAlarmCheckBox = new ziraz::CheckBox(page);
    speedAlarmCheckBox->setObjectName(QStringLiteral("speedAlarmCheckBox"));
    AddRow(page, playback, kSpeedAlarmRow, {speedAlarmCheckBox});
    speedUnitComboBox = MakeCombo(page, "speedUnitComboBox");
    AddRow(page, playback, kSpeedUnitRow, {speedUnitComboBox});
    speedEdit = MakeEdit<ziraz::LineEdit>(page, "speedEdit", 315, 2000, 30);
    AddRow(page, playback, kSpeedValueRow, {speedEdit});
    decodeFrameTypeComboBox = MakeCombo(page, "decodeFrameTypeComboBox");
    AddRow(page, playback, kDecodeFrameRow, {decodeFrameTypeComboBox});
    secretKeyEdit = MakeEdit<ziraz::PasswordLineEdit>(page, "secretKeyEdit", 315, 2000, 30);
    // Caps the secret key at 16 characters; the validator set in SettingWidget::initUi limits
    // which characters are allowed.
    secretKeyEdit->setMaxLength(16);
    secretKeyEdit->setEchoMode(QLineEdit::Password);
    AddRow(page, playback, kSecretKeyRow, {secretKeyEdit});
    osmRadioBtn = MakeRadio(page, "osmRadioBtn");
    googlemapRadioBtn = MakeRadio(page, "googlemapRadioBtn");
    AddRow(page, playback, kMapTypeRow, {osmRadioBtn, googlemapRadioBtn});
    mapKeyLineEdit = MakeEdit<ziraz::LineEdit>(page, "mapKeyLineEdit", 315, 3150, 31);
    mapKeyLineEdit->setEchoMode(QLineEdit::Password);
    AddRow(page, playback, kMapKeyRow, {mapKeyLineEdit});
    psRadioBtn = MakeRadio(page, "psRadioBtn");
    mp4RadioBtn = MakeRadio(page, "mp4RadioBtn");
    AddRow(page, playback, kVideoTypeRow, {psRadioBtn, mp4RadioBtn});
    // The right-hand column of the first five rows keeps its distance from
    // the page's edge.
    for (int row = 0; row < 5; ++row) playback->addItem(Fixed28(), row, 2, 1, 1);

    QGridLayout* alarm = AddSection(page, sections, kAlarmSection);
    // The channel edit has the same fixed 315 x 30 size as the chooser edits.
    m_pChannelNumberLineEdit = MakeEdit<ziraz::LineEdit>(page, "m_pChannelNumberLineEdit", 315, 315, 30);
    AddRow(page, alarm, kChannelRow, {m_pChannelNumberLineEdit});
    alarm->addItem(Expanding(), 0, 1, 1, 1);

    QHBoxLayout* saveRow = MakeRow("horizontalLayout_7");
    // A spacer 110 pixels wide, which may shrink or grow, indents the save button from the left
    // edge.
    saveRow->addItem(new QSpacerItem(110, 20, QSizePolicy::Preferred, QSizePolicy::Minimum));
    saveBtn = new ziraz::ToolButton(page);
    saveBtn->setObjectName(QStringLiteral("saveBtn"));
    saveBtn->setMinimumSize(96, 32);
    saveBtn->setMaximumSize(96, 32);
    saveRow->addWidget(saveBtn);
    saveRow->addItem(Expanding());
    sections->addLayout(saveRow);

    // The content stays in the page's top left corner.
    pageGrid->addLayout(sections, 0, 0, 1, 1);
    pageGrid->addItem(new QSpacerItem(57, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1, 1, 1);
    pageGrid->addItem(new QSpacerItem(20, 154, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 1, 1);

    // Only these widgets are chained. The map and video type radios, the map key edit and the
    // channel edit are not in the chain.
    QWidget* const tabOrder[] = {evidenceVideoSavePathLineEdit,
                                 evidenceVideoSaveBtn,
                                 evidencePicSavePahtLineEdit,
                                 evidencePicSavePahtBtn,
                                 picSavePahtLineEdit,
                                 savePicBtn,
                                 clipFileSavePathEdit,
                                 clipFileSaveBtn,
                                 downLoadFileSavePathEdit,
                                 downLoadFileSaveBtn,
                                 decodeFrameTypeComboBox,
                                 secretKeyEdit,
                                 speedAlarmCheckBox,
                                 speedUnitComboBox,
                                 speedEdit,
                                 voiceEdit,
                                 voiceSaveBtn,
                                 saveBtn};
    // Each call links one widget to the next; for example, the first call puts
    // evidenceVideoSaveBtn after evidenceVideoSavePathLineEdit.
    for (size_t i = 1; i < std::size(tabOrder); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The texts are set only after every widget exists, because retranslateUi uses the members and
    // finds the captions by name.
    retranslateUi(page);
    // This connects slots named on_<object name>_<signal> on the page, so the object names set
    // above must stay as they are for any such slot to keep working.
    QMetaObject::connectSlotsByName(page);
}

void SettingWidget::retranslateUi(QWidget* page) {
    page->setWindowTitle(Tr("SettingWidget"));
    // Caption texts from kCaptions are set by object name. The radios, the check box and the save
    // button get their texts through their members below.
    SetCaptionTexts(page, "SettingWidget", kCaptions);
    osmRadioBtn->setText(Tr("Open Street Map"));
    googlemapRadioBtn->setText(Tr("Google Map"));
    speedAlarmCheckBox->setText(Tr("Enable Speed Alarm"));
    psRadioBtn->setText(Tr("PS"));
    mp4RadioBtn->setText(Tr("MP4"));
    saveBtn->setText(Tr("Save"));
}

}  // namespace Ui
