// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colour legend of evidence recordings: a frameless pop-up with one page
// per evidence scheme ("EvidenceNormal" and "Evidence832"), each a grid of
// colour swatches and category names. It hides itself when it loses
// activation.
#include <QWidget>
#include <vector>

class QPushButton;
class QStackedWidget;
class ScrollLabel;

namespace Ui {

// The generated form of the legend (top level "QVideoColorTipWidget"). It
// keeps the widgets the legend works with; the frame, the layouts and the
// swatches belong to the legend through Qt parenthood.
class QVideoColorTipWidget {
public:
    QPushButton* btnEvidenceNormal = nullptr;
    QPushButton* btnEvidence832 = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    // The category names of both pages, in the order of the legend table.
    std::vector<ScrollLabel*> names;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

}  // namespace Ui

class VideoColorTipWidget : public QWidget {
    Q_OBJECT
public:
    explicit VideoColorTipWidget(QWidget* parent = nullptr);
    ~VideoColorTipWidget() override;

    const Ui::QVideoColorTipWidget* form() const { return ui; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onShowEvidencePage();

private:
    void initConnect();

    Ui::QVideoColorTipWidget* ui;
};
