// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form of the Setting page: the widgets, their layout, tab order and
// texts. The page (SettingWidget) adds the combo items, validators and
// limits and loads the values.
//
// The form keeps a pointer to each widget the page reads. Labels, layouts
// and spacers belong to the page through Qt parenthood and keep their object
// names; the form finds its labels again by name when it sets the texts.
#include <QtGlobal>

class QWidget;

namespace ziraz {
class CheckBox;
class ComboBox;
class LineEdit;
class PasswordLineEdit;
class RadioButton;
class ToolButton;
}  // namespace ziraz

namespace Ui {

class SettingWidget {
public:
    // Enforce Setting: the evidence folders, each an edit and its chooser.
    ziraz::LineEdit* evidenceVideoSavePathLineEdit = nullptr;
    ziraz::ToolButton* evidenceVideoSaveBtn = nullptr;
    ziraz::LineEdit* evidencePicSavePahtLineEdit = nullptr;
    ziraz::ToolButton* evidencePicSavePahtBtn = nullptr;

    // Playback Setting
    ziraz::LineEdit* picSavePahtLineEdit = nullptr;
    ziraz::ToolButton* savePicBtn = nullptr;
    ziraz::LineEdit* clipFileSavePathEdit = nullptr;
    ziraz::ToolButton* clipFileSaveBtn = nullptr;
    ziraz::LineEdit* downLoadFileSavePathEdit = nullptr;
    ziraz::ToolButton* downLoadFileSaveBtn = nullptr;
    ziraz::LineEdit* voiceEdit = nullptr;
    ziraz::ToolButton* voiceSaveBtn = nullptr;
    ziraz::CheckBox* speedAlarmCheckBox = nullptr;
    ziraz::ComboBox* speedUnitComboBox = nullptr;
    ziraz::LineEdit* speedEdit = nullptr;
    ziraz::ComboBox* decodeFrameTypeComboBox = nullptr;
    ziraz::PasswordLineEdit* secretKeyEdit = nullptr;
    ziraz::RadioButton* osmRadioBtn = nullptr;
    ziraz::RadioButton* googlemapRadioBtn = nullptr;
    ziraz::LineEdit* mapKeyLineEdit = nullptr;
    ziraz::RadioButton* psRadioBtn = nullptr;
    ziraz::RadioButton* mp4RadioBtn = nullptr;

    // Alarm Setting
    ziraz::LineEdit* m_pChannelNumberLineEdit = nullptr;

    ziraz::ToolButton* saveBtn = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

}  // namespace Ui
