// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayBackPage/TimeVehicleDataWidget/VehicleDataAnalysisWidget.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaContent>
#include <QMediaPlayer>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

#include <initializer_list>

#include "PlayBackPage/TimeVehicleDataWidget/PlateWidgets.h"
#include "common/FormParts.h"
#include "storage/Settings.h"
#include "ziraz/dialogs.h"

namespace {

// Resource prefix that PictureStyle puts in front of every picture name.
const char* const kPictureFolder = ":/Quillmere/Images/PlayBack/VehicleData/";

QToolButton* makeButton(QWidget* parent, const char* name, int w, int h) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(w, h);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QWidget* makeContainer(QWidget* parent, const char* name, int w, int h) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setFixedSize(w, h);
    return widget;
}

QSpacerItem* hSpacer(int w, int h, QSizePolicy::Policy policy = QSizePolicy::Fixed) {
    return new QSpacerItem(w, h, policy, QSizePolicy::Minimum);
}

QSpacerItem* vSpacer(int w, int h) { return new QSpacerItem(w, h, QSizePolicy::Minimum, QSizePolicy::Expanding); }

// A row named `name` holding `widgets` between two expanding gaps of `gap`.
QHBoxLayout* centredRow(const char* name, int gap, std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout();
    row->setObjectName(name);
    row->addItem(hSpacer(gap, 20, QSizePolicy::Expanding));
    for (QWidget* widget : widgets) row->addWidget(widget);
    row->addItem(hSpacer(gap, 20, QSizePolicy::Expanding));
    return row;
}

// Installs a zero-margin grid on `host`. The single plate that is added to it is reparented to the
// host and fills it.
QGridLayout* bareGrid(QWidget* host) {
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The settings entry of `key`; false when the store has none.
bool readSetting(SettingKey key, QString* value) { return CSettingsStore::GetInstance()->GetValueText(key, value); }

// Pads to at least three digits, for example 7 gives "007". The width is only a minimum, so 1234
// stays "1234".
QString threeDigits(long long value) { return QString("%1").arg(value, 3, 10, QChar('0')); }

// The fixed labels of the lamp and GPS blocks (translation context
// "VehicleDataAnalysisWidget").
constexpr FormCaption kCaptions[] = {
    {"label_2", QT_TRANSLATE_NOOP("VehicleDataAnalysisWidget", "SatelliteCount:")},
    {"label_4", QT_TRANSLATE_NOOP("VehicleDataAnalysisWidget", "long:")},
    {"label_6", QT_TRANSLATE_NOOP("VehicleDataAnalysisWidget", "lat:")},
    {"thermometerLabel", QT_TRANSLATE_NOOP("VehicleDataAnalysisWidget", "--C/--F")},
};

// The alarm sound that cannot play is told once per run of the program.
bool g_alarmSoundFailureTold = false;

}  // namespace

// The pictures are compiled into this static library; they have to be
// registered by hand, or the linker leaves them out.
static void initVehicleDataPictures() { Q_INIT_RESOURCE(vehicledata); }

VehicleDataAnalysisWidget::VehicleDataAnalysisWidget(QWidget* parent) : ziraz::Widget(parent) {
    // Runs before setupUi and initUi, which set the style sheets that name these pictures.
    initVehicleDataPictures();
    setupUi();
    initUi();
}

VehicleDataAnalysisWidget::~VehicleDataAnalysisWidget() = default;

void VehicleDataAnalysisWidget::setupUi() {
    if (objectName().isEmpty()) setObjectName("VehicleDataAnalysisWidget");
    resize(1038, 268);
    auto* row = new QGridLayout(this);
    row->setObjectName("gridLayout");
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    // The plate containers are fixed at 96 by 96 pixels. Both the 48-pixel pivot offset in initUi
    // and the 48-pixel border radius in the style sheet below depend on this size.
    ui.speedPlateBox = makeContainer(this, "speedAndRotateWidget", 243, 115);
    QWidget* lampBox = makeContainer(this, "vehicleStateWidget", 160, 115);
    ui.xPlateBox = makeContainer(this, "XWidget", 96, 96);
    ui.yPlateBox = makeContainer(this, "YWidget", 96, 96);
    ui.zPlateBox = makeContainer(this, "ZWidget", 96, 96);
    ui.headingPlateBox = makeContainer(this, "VWidget", 96, 96);
    QWidget* gpsBox = makeContainer(this, "widget_7", 110, 115);

    // In the narrowest window (1280 pixels) the row is a little wider than
    // the page: the gaps give way first, then the lamp block down to what
    // its rows need, so that the GPS block stays in view whole.
    lampBox->setMinimumWidth(146);
    // The row left to right: each block after the gap before it.
    const struct {
        int gap;  // 0: none
        QWidget* block;
    } blocks[] = {{8, ui.speedPlateBox},   {0, lampBox}, {0, ui.xPlateBox}, {6, ui.yPlateBox}, {6, ui.zPlateBox},
                  {6, ui.headingPlateBox}, {4, gpsBox}};
    // Trace of the columns: spacer 8 goes in column 0, the dial in 1, the lamps in 2 and X in 3.
    // Then come a spacer in 4, Y in 5, a spacer in 6, Z in 7, a spacer in 8, the heading in 9, a
    // spacer in 10 and GPS in 11. The trailing 8-pixel spacer goes in 12.
    int column = 0;
    for (const auto& b : blocks) {
        // Preferred spacers can shrink below their width, which lets the gaps give way before the
        // fixed-size blocks.
        if (b.gap) row->addItem(hSpacer(b.gap, 20, QSizePolicy::Preferred), 0, column++);
        row->addWidget(b.block, 0, column++);
    }
    row->addItem(hSpacer(8, 20, QSizePolicy::Preferred), 0, column);

    // Lamps, speed text and the (unused) thermometer.
    auto* stateGrid = new QGridLayout(lampBox);
    stateGrid->setObjectName("gridLayout_2");
    stateGrid->setSpacing(6);
    stateGrid->setContentsMargins(0, 10, 0, 10);
    ui.leftTurnBtn = makeButton(lampBox, "leftTurnBtn", 20, 18);
    ui.brakeBtn = makeButton(lampBox, "brakeBtn", 32, 22);
    ui.stopBtn = makeButton(lampBox, "stopBtn", 32, 22);
    ui.rightTurnBtn = makeButton(lampBox, "rightTurnBtn", 20, 18);
    // Row 0 holds the four lamps, centred between 10-pixel expanding gaps. Row 1 holds reverse,
    // speed text and alarm, and row 2 holds the thermometer.
    stateGrid->addLayout(
        centredRow("horizontalLayout_3", 10, {ui.leftTurnBtn, ui.brakeBtn, ui.stopBtn, ui.rightTurnBtn}), 0, 0);
    ui.backCarBtn = makeButton(lampBox, "backCarBtn", 32, 32);
    ui.speedLabel = makeLabel(lampBox, "speedLabel");
    ui.speedLabel->setAlignment(Qt::AlignCenter);
    ui.alarmBtn = makeButton(lampBox, "alarmBtn", 32, 32);
    stateGrid->addLayout(centredRow("horizontalLayout_5", 4, {ui.backCarBtn, ui.speedLabel, ui.alarmBtn}), 1, 0);
    auto* thermometer = new QSlider(Qt::Horizontal, lampBox);
    thermometer->setObjectName("termmometerBtn");
    thermometer->setFixedSize(97, 12);
    thermometer->setToolTip(tr("ThermoToolTip"));
    QLabel* thermometerText = makeLabel(lampBox, "thermometerLabel");
    stateGrid->addLayout(centredRow("horizontalLayout_4", 4, {thermometer, thermometerText}), 2, 0);

    // GPS block.
    auto* gpsGrid = new QGridLayout(gpsBox);
    gpsGrid->setObjectName("gridLayout_3");
    gpsGrid->setSpacing(0);
    gpsGrid->setContentsMargins(0, 0, 0, 0);
    auto* gpsRow0 = new QHBoxLayout();
    gpsRow0->setObjectName("horizontalLayout");
    ui.signalButton = makeButton(gpsBox, "signalbutton", 65, 19);
    ui.locationModelLabel = makeLabel(gpsBox, "locationModelLabel");
    ui.locationModelLabel->setFixedSize(12, 12);
    ui.locationModelLabel->setAlignment(Qt::AlignCenter);
    gpsRow0->addWidget(ui.signalButton);
    gpsRow0->addItem(hSpacer(13, 5));
    gpsRow0->addWidget(ui.locationModelLabel);
    gpsGrid->addLayout(gpsRow0, 0, 0);
    // The 4-pixel expanding spacers in rows 1 and 3 separate the signal row, the satellite row and
    // the two coordinate pairs.
    gpsGrid->addItem(vSpacer(20, 4), 1, 0);
    auto* gpsRow2 = new QHBoxLayout();
    gpsRow2->setObjectName("horizontalLayout_2");
    gpsRow2->addWidget(makeLabel(gpsBox, "label_2"));
    ui.satelliteCountLabel = makeLabel(gpsBox, "satelliteCountLabel");
    gpsRow2->addWidget(ui.satelliteCountLabel);
    gpsGrid->addLayout(gpsRow2, 2, 0);
    gpsGrid->addItem(vSpacer(20, 4), 3, 0);
    gpsGrid->addWidget(makeLabel(gpsBox, "label_4"), 4, 0);
    ui.longValue = makeLabel(gpsBox, "longValue");
    gpsGrid->addWidget(ui.longValue, 5, 0);
    gpsGrid->addWidget(makeLabel(gpsBox, "label_6"), 6, 0);
    ui.latValue = makeLabel(gpsBox, "latValue");
    gpsGrid->addWidget(ui.latValue, 7, 0);

    // The lamp buttons show only their pictures; the plate containers carry
    // the faces behind the needles (a round face per G-force and heading
    // plate, and the dial's two pivots).
    for (QWidget* face : {ui.speedPlateBox, ui.xPlateBox, ui.yPlateBox, ui.zPlateBox, ui.headingPlateBox})
        face->setAttribute(Qt::WA_StyledBackground, true);
    // The lamps and the GPS block sit on the same dark face as the dial, so
    // that their dim "off" pictures and light texts can be seen.
    for (QWidget* face : {lampBox, gpsBox}) face->setAttribute(Qt::WA_StyledBackground, true);
    // Set on the panel, this sheet reaches its children through their object names. A 48-pixel
    // radius on a 96-pixel container draws each G-force and heading face as a circle.
    setStyleSheet(
        "QToolButton { border: none; background: transparent; }\n"
        "#XWidget, #YWidget, #ZWidget, #VWidget { border: 2px solid rgba(90, 176, 238, 0.35);"
        " border-radius: 48px; background-color: rgba(33, 38, 43, 0.9); }\n"
        "#speedAndRotateWidget, #vehicleStateWidget, #widget_7 { border: 1px solid rgba(90, 176, 238, 0.25);"
        " border-radius: 10px; background-color: rgba(33, 38, 43, 0.9); }\n"
        "#vehicleStateWidget QLabel, #widget_7 QLabel { color: rgba(255, 255, 255, 0.85); }\n"
        // The GPS block is 110 pixels wide, the thermometer row shares 146
        // with its 97-pixel slider.
        "#widget_7 QLabel, QLabel#thermometerLabel { font-size: 11px; }");

    setWindowTitle(tr("VehicleDataAnalysisWidget"));
    ui.signalButton->setToolTip(tr("Signal"));
    ui.locationModelLabel->setToolTip(tr("SatellitesLocateMode"));
    // These placeholder texts last only until resetDisplay runs at the end of initUi.
    ui.satelliteCountLabel->setText(tr("00"));
    ui.longValue->setText(tr("000 00 00 00 N"));
    ui.latValue->setText(tr("000 00 00 00"));
    ui.leftTurnBtn->setToolTip(tr("LeftLightToolTip"));
    ui.brakeBtn->setToolTip(tr("BrakeLightToolTip"));
    ui.stopBtn->setToolTip(tr("ParkingLightToolTip"));
    ui.rightTurnBtn->setToolTip(tr("RightLightToolTip"));
    ui.backCarBtn->setToolTip(tr("ReserverLightToolTip"));
    ui.speedLabel->setToolTip(tr("SpeedLblToolTip"));
    ui.alarmBtn->setToolTip(tr("AlarmLightToolTip"));
    // kCaptions pairs the object names of the unnamed labels made above with their caption texts,
    // for example "label_4" with "long:".
    SetCaptionTexts(this, "VehicleDataAnalysisWidget", kCaptions);
}

void VehicleDataAnalysisWidget::initUi() {
    // The dial is created without a parent. Adding it to the layout installed on its container
    // reparents it there.
    m_speedPlate = new SpeedAndRotatePlateWidget();
    bareGrid(ui.speedPlateBox)->addWidget(m_speedPlate);
    m_speedPlate->setToolTip(tr("SpeedMeterToolTip"));

    struct PlateSetup {
        XYZPlateWidget** plate;
        QWidget* host;
        QString title;
        const char* name;
        QString tip;
    };
    // Each entry holds the address of the member that receives its plate, so the loop fills
    // m_xPlate, m_yPlate and m_zPlate in turn.
    const PlateSetup plates[] = {
        {&m_xPlate, ui.xPlateBox, tr("Left/Right"), "XPlateWidget", tr("LeftRightGForceToolTip")},
        {&m_yPlate, ui.yPlateBox, tr("Front/Rear"), "YPlateWidget", tr("FrontRearGForceToolTip")},
        {&m_zPlate, ui.zPlateBox, tr("Up/Down"), "ZPlateWidget", tr("UpDownGForceToolTip")},
    };
    for (const PlateSetup& setup : plates) {
        // The containers are not laid out yet, so this is the plate's centre.
        const QPoint pivot = setup.host->geometry().topLeft() + QPoint(48, 48);
        auto* plate = new XYZPlateWidget(pivot.x(), pivot.y(), setup.title);
        plate->setObjectName(setup.name);
        plate->setToolTip(setup.tip);
        bareGrid(setup.host)->addWidget(plate);
        *setup.plate = plate;
    }

    m_headingPlate = new VehiclePlateWidget();
    bareGrid(ui.headingPlateBox)->addWidget(m_headingPlate);
    m_headingPlate->setToolTip(tr("CompassToolTip"));

    // This must run after all four plates exist, because resetDisplay sets every one of them.
    resetDisplay();
    m_player = new QMediaPlayer(this);
    // QOverload picks out the signal that carries QMediaPlayer::Error from the other overloads
    // named error.
    connect(m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            &VehicleDataAnalysisWidget::onAlarmSoundError);
}

// The flag is shared across the whole file and by every panel. One notice therefore covers all
// panels until this clears it.
void VehicleDataAnalysisWidget::ResetAlarmSoundNotice() { g_alarmSoundFailureTold = false; }

void VehicleDataAnalysisWidget::onAlarmSoundError() {
    // A sound that cannot play (no media playback on this system, a missing
    // or unreadable file) would otherwise stay silent on every alarm.
    if (g_alarmSoundFailureTold || m_player->error() == QMediaPlayer::NoError) return;
    g_alarmSoundFailureTold = true;
    // The path shown is the local-file form of the loaded media's URL, written with the platform's
    // native separators.
    const QString file = QDir::toNativeSeparators(m_player->media().request().url().toLocalFile());
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom(
        tr("The alarm sound %1 cannot be played: %2").arg(file, m_player->errorString()), this, false, true, false);
}

void VehicleDataAnalysisWidget::resetDisplay() {
    // With hemisphere 0, no letter is added, so both rows show zero degrees, minutes and seconds
    // without a hemisphere.
    const QString zero = CoordinateText(0, 0);
    ui.longValue->setText(zero);
    ui.latValue->setText(zero);
    ui.satelliteCountLabel->setText("00");
    ui.locationModelLabel->setText("N");
    ui.locationModelLabel->setToolTip(tr("SatellitesLocateMode"));
    ui.speedLabel->setText(tr("%1 KPH").arg(threeDigits(0)));
    ui.speedLabel->setToolTip(tr("SpeedLblToolTip"));
    ui.signalButton->setStyleSheet(PictureStyle("satellite/Satellite_0.png"));
    // Every lamp shows its "off" picture until a record lights it.
    ui.leftTurnBtn->setStyleSheet(PictureStyle("left_off.png"));
    ui.rightTurnBtn->setStyleSheet(PictureStyle("right_off.png"));
    ui.brakeBtn->setStyleSheet(PictureStyle("!.png"));
    ui.stopBtn->setStyleSheet(PictureStyle("P.png"));
    ui.backCarBtn->setStyleSheet(PictureStyle("R-nor.png"));
    ui.alarmBtn->setStyleSheet(PictureStyle("alarm_off.png"));
    m_headingPlate->setHeading(0);
    m_speedPlate->reset();
    m_xPlate->setValue(0);
    m_yPlate->setValue(0);
    m_zPlate->setValue(0);
}

// The match is case-sensitive, so a lowercase 'e' gives 0.
int VehicleDataAnalysisWidget::HemisphereCode(char letter) {
    switch (letter) {
    case 'E': return 1;
    case 'W': return 2;
    case 'N': return 3;
    case 'S': return 4;
    default: return 0;
    }
}

// For example, "alarm_on.png" gives an image rule whose URL is kPictureFolder followed by
// alarm_on.png.
QString VehicleDataAnalysisWidget::PictureStyle(const QString& name) {
    return QString("image: url(") + kPictureFolder + name + ");";
}

QString VehicleDataAnalysisWidget::CoordinateText(uint32_t packed, char hemisphere) {
    // Whole-number arithmetic throughout: a single-precision quotient rounds
    // large values up to the next degree and drops hundredths (7.29 s -> 7.28).
    const uint32_t degrees = packed / 360000u;
    // Worked example for packed 36123456: it holds 100 whole degrees, leaving 123456. That is 20
    // minutes, with 3456 hundredths of a second left over, which is 34 seconds and 56 hundredths.
    const uint32_t rest = packed % 360000u;
    const uint32_t minutes = rest / 6000u;
    const uint32_t hundredthsOfSecond = rest % 6000u;
    const uint32_t seconds = hundredthsOfSecond / 100u;
    const uint32_t hundredths = hundredthsOfSecond % 100u;
    // Each arg fills the lowest remaining placeholder. Degrees are padded to three digits and the
    // rest to two, so the example gives 100, tr("."), then 20'34.56.
    QString text = QString("%1%2%3'%4.%5")
                       .arg(degrees, 3, 10, QChar('0'))
                       .arg(tr("."))
                       .arg(minutes, 2, 10, QChar('0'))
                       .arg(seconds, 2, 10, QChar('0'))
                       .arg(hundredths, 2, 10, QChar('0'));
    text += QChar('"');
    // A hemisphere of 0 adds nothing. Any other char is appended as a Latin-1 character, so the
    // example gets its closing quote and then the letter.
    if (hemisphere != 0) text += QChar::fromLatin1(hemisphere);
    return text;
}

void VehicleDataAnalysisWidget::onUpdateVehicleData1(VEH_META_INFO vehInfo) {
    // The record is emitted first, so listeners get every record even when the settings check
    // below stops this panel's update.
    emit signalVehInfo(vehInfo);
    const RUN_INFO& run = vehInfo.runInfo;

    QString unitText;
    // Without a speed-unit setting, nothing on this panel changes for the record.
    if (!readSetting(SettingKey::SpeedUnitType, &unitText)) return;
    // Any nonzero integer selects the MPH text. Non-numeric text reads as 0 and selects KPH.
    m_unitMiles = unitText.toInt() != 0;
    m_lastSpeed = run.speed;

    m_speedPlate->setVehicleData(vehInfo);

    // The marker shows P.png while the stored speed divided by 160934.4 is below 3, that is for
    // raw speeds under 482803.2. For example, raw 400000 gives about 2.49 and shows P.png.
    ui.stopBtn->setStyleSheet(PictureStyle(m_lastSpeed / 160934.4 < 3.0 ? "P.png" : "P_sel.png"));

    if (!m_unitMiles) {
        // Integer division truncates, so raw 6050000 reads "060 KPH".
        ui.speedLabel->setText(tr("%1 KPH").arg(threeDigits(run.speed / 100000u)));
    } else {
        // The divisor is m_mileFactor times 100000, and the cast truncates: raw 20000000 gives
        // about 124.27, shown as "124 MPH".
        const auto mph = static_cast<long long>(run.speed / (m_mileFactor * 100000.0));
        ui.speedLabel->setText(tr("%1 MPH").arg(threeDigits(mph)));
    }

    // A zero scale leaves the three plates at their previous values. Otherwise the sample at index
    // 4 of each axis is divided by the scale, so 512 over a scale of 256 gives 2.
    const int32_t divisor = static_cast<int32_t>(run.gSensorScale);
    if (divisor != 0) {
        const float d = static_cast<float>(divisor);
        m_xPlate->setValue(static_cast<float>(run.gSensorX[4]) / d);
        m_yPlate->setValue(static_cast<float>(run.gSensorY[4]) / d);
        m_zPlate->setValue(static_cast<float>(run.gSensorZ[4]) / d);
    }

    m_headingPlate->setHeading(run.heading / 100);

    ui.alarmBtn->setStyleSheet(PictureStyle(run.alarm ? "alarm_on.png" : "alarm_off.png"));
    ui.backCarBtn->setStyleSheet(PictureStyle(run.reverse ? "R.png" : "R-nor.png"));
    ui.brakeBtn->setStyleSheet(PictureStyle(run.brake ? "!_sel.png" : "!.png"));

    // When both lamps are on, they blink together: each such record flips m_blinkPhase, so
    // starting from false the records show on, off, on. The phase is kept through records where
    // only one lamp or neither is on.
    if (run.leftLight && run.rightLight) {
        const QString picture = m_blinkPhase ? "off" : "on";
        ui.leftTurnBtn->setStyleSheet(PictureStyle("left_" + picture + ".png"));
        ui.rightTurnBtn->setStyleSheet(PictureStyle("right_" + picture + ".png"));
        m_blinkPhase = !m_blinkPhase;
    } else {
        ui.leftTurnBtn->setStyleSheet(PictureStyle(run.leftLight ? "left_on.png" : "left_off.png"));
        ui.rightTurnBtn->setStyleSheet(PictureStyle(run.rightLight ? "right_on.png" : "right_off.png"));
    }

    // The position and satellite rows are shown even when the alarm settings
    // are incomplete; only the sound depends on them.
    updateSpeedAlarm(vehInfo);

    ui.longValue->setText(CoordinateText(run.longitude, run.longitudeHemisphere));
    ui.latValue->setText(CoordinateText(run.latitude, run.latitudeHemisphere));

    int satellites = run.satelliteCount;
    // Counts above 24 are shown as 24, and the picture stops at 12. So 30 shows "24" with
    // Satellite_12, and 5 shows "05" with Satellite_5.
    if (satellites > 24) satellites = 24;
    ui.signalButton->setStyleSheet(
        PictureStyle(QString("satellite/Satellite_%1.png").arg(satellites > 12 ? 12 : satellites)));
    ui.satelliteCountLabel->setText(QString("%1").arg(satellites, 2, 10, QChar('0')));

    // A locate mode of zero leaves the label empty. Any other value shows that single character.
    ui.locationModelLabel->setText(run.locateMode ? QString(QChar::fromLatin1(run.locateMode)) : QString());
}

void VehicleDataAnalysisWidget::updateSpeedAlarm(const VEH_META_INFO& vehInfo) {
    QString enabled;
    // The sound needs four settings: alarm enabled, unit, limit and voice path. A missing entry,
    // or an enabled value that reads as zero or less (non-numeric text included), ends here
    // silently.
    if (!readSetting(SettingKey::EnableSpeedAlarm, &enabled) || enabled.toInt() <= 0) return;
    QString unitText;
    if (!readSetting(SettingKey::SpeedUnitType, &unitText)) return;
    const uint32_t raw = vehInfo.runInfo.speed;
    // KPH divides as double and the other unit as float, and both casts truncate. For example, raw
    // 12000000 with unit 0 gives 120.
    const int speed = unitText.toInt() == 0 ? static_cast<int>(raw / 100000.0)
                                            : static_cast<int>(static_cast<float>(raw) / 160934.40625f);
    QString limitText;
    if (!readSetting(SettingKey::SpeedValue, &limitText)) return;
    const float limit = limitText.toFloat();  // empty or invalid text reads as 0
    // Only a speed strictly above the limit sounds. A speed of 120 against a limit of 120 stays
    // silent.
    if (!(static_cast<float>(speed) > limit)) return;
    QString voicePath;
    if (!readSetting(SettingKey::VoicePath, &voicePath)) return;
    // An empty stored path falls back to DefaultVoicePath. A missing VoicePath entry has already
    // returned above with no sound.
    if (voicePath.isEmpty()) voicePath = DefaultVoicePath();
    // Backslashes become forward slashes before the path is turned into a file URL.
    voicePath.replace('\\', '/');
    playAlarmSound(QUrl::fromLocalFile(voicePath));
}

void VehicleDataAnalysisWidget::playAlarmSound(const QUrl& url) {
    // Loading the media again on each alarm replaces whatever was loaded before. Volume is set to
    // full every time.
    m_player->setMedia(QMediaContent(url));
    m_player->setVolume(100);
    m_player->play();
}
