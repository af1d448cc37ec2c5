// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form of the search panel: the widget tree with its object names, and
// its texts (translation context "SearchBarWidget").
class ChaseTree;
class PictureShowView;
class PictureShowLabel;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace ziraz {
class ComboBox;
class LeftRightLayout;
class LineEdit;
class LocationViewWidget;
class PushButton;
class RadioButton;
class RangeDateEdit;
class RangeDateTimeEdit;
class ToolButton;
}  // namespace ziraz

namespace Ui {

class SearchBarWidget {
public:
    // The widgets the panel works with. The pages, boxes, fixed captions and
    // layouts belong to the panel through Qt parenthood and keep their
    // object names; the captions are found again by name when the texts are
    // set.
    QFrame* frameSearchType = nullptr;
    ziraz::RadioButton* radioNormal = nullptr;
    ziraz::RadioButton* radioRigion = nullptr;
    ziraz::RadioButton* radioPartition = nullptr;
    ziraz::RadioButton* radioDisk = nullptr;
    ziraz::RadioButton* radioLocal = nullptr;
    QToolButton* reloadDiskBtn = nullptr;
    QLabel* labelPath = nullptr;
    ziraz::LineEdit* lineEditPath = nullptr;
    ziraz::ToolButton* btnPath = nullptr;
    QLabel* labelSelectDisk = nullptr;
    ziraz::LeftRightLayout* selectLayout = nullptr;
    QFrame* frameRigion = nullptr;
    QFrame* frameRigionTime = nullptr;
    ziraz::RangeDateEdit* searchRangeDateTimeEdit = nullptr;
    QToolButton* btnSearchRecord = nullptr;

    // Page 0, the results.
    QStackedWidget* stackedWidget = nullptr;
    ziraz::ComboBox* combRecordEventType = nullptr;
    ziraz::RangeDateTimeEdit* rangeDateTimeEdit = nullptr;
    ziraz::LocationViewWidget* locationViewWidget = nullptr;
    ziraz::PushButton* recordBtn = nullptr;
    ziraz::PushButton* pictureBtn = nullptr;
    ChaseTree* treeRecordFileList = nullptr;
    PictureShowView* pictureTableView = nullptr;
    // "Evidence Picture" over the pictures (object name "label").
    QLabel* pictureCaption = nullptr;
    ziraz::PushButton* pictureHintBtn = nullptr;
    PictureShowLabel* pictureLable = nullptr;
    QToolButton* downloadBtn = nullptr;

    // Page 1, the hint.
    QLabel* littleTipLabel = nullptr;
    QLabel* firstLabel = nullptr;
    QLabel* bigTipLabel = nullptr;
    QLabel* secondLabel = nullptr;

    // Page 2, the loading animation.
    QLabel* movePictureLabel = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

}  // namespace Ui
