// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchBar/SearchBarWidgetForm.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

#include "PictureShow/PictureShowView.h"
#include "SearchBar/ChaseTree.h"
#include "SearchBar/PictureShowLabel.h"
#include "common/FormParts.h"
#include "ziraz/controls.h"
#include "ziraz/datetimeedit.h"

namespace {

// Pins the height by making the minimum and maximum the same, so layouts can neither stretch nor
// shrink the widget vertically while its width stays free; FixHeight(w, 26) gives a widget exactly
// 26 pixels high.
void FixHeight(QWidget* w, int h) {
    w->setMinimumHeight(h);
    w->setMaximumHeight(h);
}

// A styled, raised frame of the search rows.
QFrame* MakeFrame(QWidget* parent, const char* name) {
    QFrame* frame = Named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// A row without margins laid on `on`.
QHBoxLayout* TightRow(QWidget* on) {
    // Constructing the layout with `on` as its parent installs it as that widget's layout, so
    // callers need no setLayout; the zero margins let the row fill its frame edge to edge.
    auto* row = new QHBoxLayout(on);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// An untitled group box holding a row of radio buttons.
QGroupBox* RadioGroup(QWidget* parent, const char* name,
                      std::initializer_list<std::pair<ziraz::RadioButton**, const char*>> radios, int spacing) {
    QGroupBox* group = Named(new QGroupBox(parent), name);
    QHBoxLayout* row = TightRow(group);
    // A negative spacing keeps the layout's default; the type radios pass -1 and the mode radios
    // pass 4.
    if (spacing >= 0) row->setSpacing(spacing);
    // Each pair holds the address of a form member and its object name, so the loop writes the new
    // button through the double pointer; the list order is the left-to-right order of the buttons.
    for (const auto& [radio, radioName] : radios) {
        *radio = Named(new ziraz::RadioButton(group), radioName);
        row->addWidget(*radio);
    }
    return group;
}

// Uses the same context as the QT_TRANSLATE_NOOP entries of kCaptions, so the texts marked there
// and the runtime lookups here go to one translation table.
QString Tr(const char* text) { return QCoreApplication::translate("SearchBarWidget", text); }

// The captions that the panel never changes (translation context
// "SearchBarWidget"), found again by their object names when the texts are
// set.
constexpr FormCaption kCaptions[] = {
    {"labelSearchType", QT_TRANSLATE_NOOP("SearchBarWidget", "Type:")},
    {"labelDiskMode", QT_TRANSLATE_NOOP("SearchBarWidget", "Mode:")},
    {"labelSelectRigion", QT_TRANSLATE_NOOP("SearchBarWidget", "SearchTime:")},
};

}  // namespace

namespace Ui {

// Builds the panel in three grid rows: a fixed-height search box, a stacked widget of result, hint
// and loading pages, and an expanding spacer. Every member pointer that retranslateUi dereferences
// is set before that call at the end.
void SearchBarWidget::setupUi(QWidget* form) {
    // Keeps a name the caller already gave; only an unnamed form gets the default.
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("SearchBarWidget"));
    QGridLayout* panelGrid = Named(new QGridLayout(form), "gridLayout_4");
    panelGrid->setSpacing(6);
    panelGrid->setContentsMargins(10, 18, 10, 9);

    // Row 0: where and when to search.
    QWidget* searchBox = Named(new QWidget(form), "widget");
    // As high as its rows ask for, however many rows of disks there are;
    // the result tree below takes the rest.
    searchBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QGridLayout* searchGrid = Named(new QGridLayout(searchBox), "gridLayout_3");
    searchGrid->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* searchColumn = Named(new QVBoxLayout(), "verticalLayout_2");
    QFormLayout* rows = Named(new QFormLayout(), "formLayout");

    // Row 0 of the form layout spans both columns and holds the type caption with the Video and
    // Rigion radios.
    frameSearchType = MakeFrame(searchBox, "frameSearchType");
    QHBoxLayout* typeRow = TightRow(frameSearchType);
    auto* typeCaption = Named(new QLabel(frameSearchType), "labelSearchType");
    QGroupBox* typeRadios =
        RadioGroup(frameSearchType, "groupBox", {{&radioNormal, "radioNormal"}, {&radioRigion, "radioRigion"}}, -1);
    typeRow->addWidget(typeCaption);
    typeRow->addWidget(typeRadios);
    rows->setWidget(0, QFormLayout::SpanningRole, frameSearchType);

    auto* modeCaption = Named(new QLabel(searchBox), "labelDiskMode");
    auto* modeRow = new QHBoxLayout();
    modeRow->setSpacing(4);
    QGroupBox* modeRadios =
        RadioGroup(searchBox, "groupBox_2",
                   {{&radioPartition, "radioPartition"}, {&radioDisk, "radioDisk"}, {&radioLocal, "radioLocal"}}, 4);
    // The Refresh button sits beside the mode radios, both in the field column of row 1 next to
    // the Mode caption.
    reloadDiskBtn = Named(new QToolButton(searchBox), "reloadDiskBtn");
    modeRow->addWidget(modeRadios);
    modeRow->addWidget(reloadDiskBtn);
    rows->setWidget(1, QFormLayout::LabelRole, modeCaption);
    rows->setLayout(1, QFormLayout::FieldRole, modeRow);

    auto* pathRow = new QHBoxLayout();
    labelPath = Named(new QLabel(searchBox), "labelPath");
    lineEditPath = Named(new ziraz::LineEdit(searchBox), "lineEditPath");
    // The line edit and the square path button share the 26-pixel height, so the path row lines
    // up.
    FixHeight(lineEditPath, 26);
    btnPath = Named(new ziraz::ToolButton(searchBox), "btnPath");
    btnPath->setFixedSize(26, 26);
    pathRow->addWidget(labelPath);
    pathRow->addWidget(lineEditPath);
    pathRow->addWidget(btnPath);
    rows->setLayout(2, QFormLayout::SpanningRole, pathRow);

    // Row 3 pairs the Select caption with selectLayout, which setupUi leaves empty.
    labelSelectDisk = Named(new QLabel(searchBox), "labelSelectDisk");
    selectLayout = Named(new ziraz::LeftRightLayout(), "selectLayout");
    rows->setWidget(3, QFormLayout::LabelRole, labelSelectDisk);
    rows->setLayout(3, QFormLayout::FieldRole, selectLayout);

    // Rows 4 and 5 are frames of the span search; frameRigionTime gets no layout or children here.
    frameRigion = MakeFrame(searchBox, "frameRigion");
    TightRow(frameRigion)->addWidget(Named(new QLabel(frameRigion), "labelSelectRigion"));
    rows->setWidget(4, QFormLayout::SpanningRole, frameRigion);

    frameRigionTime = MakeFrame(searchBox, "frameRigionTime");
    rows->setWidget(5, QFormLayout::SpanningRole, frameRigionTime);

    searchColumn->addLayout(rows);
    // Below the form rows come, in order, the day range, the Search button and a separator line.
    searchRangeDateTimeEdit = Named(new ziraz::RangeDateEdit(searchBox), "searchRangeDateTimeEdit");
    FixHeight(searchRangeDateTimeEdit, 26);
    searchColumn->addWidget(searchRangeDateTimeEdit);
    btnSearchRecord = Named(new QToolButton(searchBox), "btnSearchRecord");
    // As wide as the panel leaves it.
    FixHeight(btnSearchRecord, 30);
    btnSearchRecord->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchColumn->addWidget(btnSearchRecord);
    QFrame* line = Named(new QFrame(searchBox), "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("border: 1px solid #dedede;\n"));
    searchColumn->addWidget(line);
    searchGrid->addLayout(searchColumn, 0, 0);
    panelGrid->addWidget(searchBox, 0, 0);

    // Row 1: results, hint and loading pages.
    stackedWidget = Named(new QStackedWidget(form), "stackedWidget");

    // The page is created without a parent; addWidget on the stacked widget reparents it, and as
    // the first page added it becomes index 0, the page chosen at the end of setupUi.
    QWidget* resultPage = Named(new QWidget(), "page");
    auto* resultColumn = new QVBoxLayout(resultPage);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    combRecordEventType = Named(new ziraz::ComboBox(resultPage), "combRecordEventType");
    FixHeight(combRecordEventType, 30);
    rangeDateTimeEdit = Named(new ziraz::RangeDateTimeEdit(resultPage), "rangeDateTimeEdit");
    FixHeight(rangeDateTimeEdit, 26);
    locationViewWidget = Named(new ziraz::LocationViewWidget(resultPage), "locationViewWidget");
    FixHeight(locationViewWidget, 26);
    auto* pageButtons = new QHBoxLayout();
    recordBtn = Named(new ziraz::PushButton(resultPage), "recordBtn");
    FixHeight(recordBtn, 30);
    pictureBtn = Named(new ziraz::PushButton(resultPage), "pictureBtn");
    FixHeight(pictureBtn, 30);
    pageButtons->addWidget(recordBtn);
    pageButtons->addWidget(pictureBtn);
    auto* listRow = new QHBoxLayout();
    // The record tree and the picture view share one row of the result page.
    treeRecordFileList = Named(new ChaseTree(resultPage), "treeRecordFileList");
    treeRecordFileList->setStyleSheet(QStringLiteral("background-color: #ffffff;"));
    // This inner page already exists inside the tree, so it is reached through widget(0) and named
    // directly rather than through Named.
    treeRecordFileList->widget(0)->setObjectName(QStringLiteral("page_6"));
    pictureTableView = Named(new PictureShowView(resultPage), "pictureTableView");
    listRow->addWidget(treeRecordFileList);
    listRow->addWidget(pictureTableView);
    auto* hintRow = new QHBoxLayout();
    pictureCaption = Named(new QLabel(resultPage), "label");
    pictureHintBtn = Named(new ziraz::PushButton(resultPage), "pictureHintBtn");
    hintRow->addWidget(pictureCaption);
    hintRow->addWidget(pictureHintBtn);
    pictureLable = Named(new PictureShowLabel(resultPage), "pictureLable");
    // The picture preview and the Download button share the fixed 250-pixel width, so they line up
    // in the column.
    pictureLable->setFixedWidth(250);
    pictureLable->setMinimumHeight(160);
    downloadBtn = Named(new QToolButton(resultPage), "downloadBtn");
    downloadBtn->setFixedSize(250, 30);
    resultColumn->addWidget(combRecordEventType);
    resultColumn->addWidget(rangeDateTimeEdit);
    resultColumn->addWidget(locationViewWidget);
    resultColumn->addLayout(pageButtons);
    resultColumn->addLayout(listRow);
    resultColumn->addLayout(hintRow);
    resultColumn->addWidget(pictureLable);
    resultColumn->addWidget(downloadBtn);
    stackedWidget->addWidget(resultPage);

    // Index 1 of the stack: the hint page, whose tip row is capped at 85 pixels high.
    QWidget* hintPage = Named(new QWidget(), "page_2");
    auto* hintColumn = new QVBoxLayout(hintPage);
    QWidget* tipBox = Named(new QWidget(hintPage), "widget_2");
    tipBox->setMaximumHeight(85);
    auto* tipRow = new QHBoxLayout(tipBox);
    littleTipLabel = Named(new QLabel(tipBox), "littleTipLabel");
    firstLabel = Named(new QLabel(tipBox), "firstLabel");
    tipRow->addWidget(littleTipLabel);
    tipRow->addWidget(firstLabel);
    bigTipLabel = Named(new QLabel(hintPage), "bigTipLabel");
    secondLabel = Named(new QLabel(hintPage), "secondLabel");
    secondLabel->setAlignment(Qt::AlignCenter);
    hintColumn->addWidget(tipBox);
    hintColumn->addWidget(bigTipLabel, 0, Qt::AlignHCenter);
    hintColumn->addWidget(secondLabel);
    hintColumn->addWidget(Named(new QLabel(hintPage), "label_3"));
    stackedWidget->addWidget(hintPage);

    // Index 2 of the stack: a single centred label.
    QWidget* loadingPage = Named(new QWidget(), "page_5");
    auto* loadingColumn = new QVBoxLayout(loadingPage);
    movePictureLabel = Named(new QLabel(loadingPage), "movePictureLabel");
    movePictureLabel->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(movePictureLabel);
    stackedWidget->addWidget(loadingPage);

    // The stack takes row 1; the spacer in row 2 expands vertically and takes the height left
    // below it.
    panelGrid->addWidget(stackedWidget, 1, 0);
    panelGrid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    // Texts are set before the first page is chosen and before connectSlotsByName, which matches
    // slots of `form` named on_<object>_<signal> against the object names given above, so renaming
    // a child silently breaks such a connection.
    retranslateUi(form);
    stackedWidget->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(form);
}

// Needs the members built by setupUi. The three captions of kCaptions are set through
// SetCaptionTexts by their object names; every other text is set one by one below.
void SearchBarWidget::retranslateUi(QWidget* form) {
    form->setWindowTitle(Tr("SearchBarWidget"));
    SetCaptionTexts(form, "SearchBarWidget", kCaptions);
    radioNormal->setText(Tr("Video"));
    radioRigion->setText(Tr("Rigion"));
    radioPartition->setText(Tr("Partition"));
    radioDisk->setText(Tr("Disk"));
    radioLocal->setText(Tr("Local"));
    reloadDiskBtn->setText(Tr("Refresh"));
    labelPath->setText(Tr("Path:"));
    // Buttons and labels without a caption get an empty text, which also clears any text set on
    // them before.
    btnPath->setText(QString());
    labelSelectDisk->setText(Tr("Select:"));
    btnSearchRecord->setText(Tr("Search"));
    recordBtn->setText(Tr("Evidence Record"));
    pictureBtn->setText(Tr("Evidence Picture"));
    pictureCaption->setText(Tr("Evidence Picture"));
    pictureHintBtn->setText(QString());
    pictureLable->setText(QString());
    downloadBtn->setText(Tr("Download"));
    littleTipLabel->setText(Tr("TextLabel"));
    // One translatable string is split over two literals that the compiler joins, so the
    // translation key is the whole sentence.
    firstLabel->setText(
        Tr("Please choose the search mode and the corresponding partion(s) or disk(s).If no video "
           "found, please try to use another search mode."));
    bigTipLabel->setText(QString());
    secondLabel->setText(Tr("No data temporarily, please search file."));
    movePictureLabel->setText(QString());
}

}  // namespace Ui
