// SPDX-License-Identifier: GPL-3.0-or-later
// Vehicle status panel, its instrument plates and the tab panel around it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <optional>
#include <QImage>
#include <QTabBar>
#include <cmath>
#include <functional>
#include <string>
#include <QLabel>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <memory>
#include <vector>

#include <qcustomplot.h>

#include "PlayBackPage/TimeVehicleDataWidget/GravitySensorWidget.h"
#include "PlayBackPage/TimeVehicleDataWidget/PlateWidgets.h"
#include "storage/Settings.h"
#include "PlayBackPage/TimeVehicleDataWidget/TimeVehicleDataWidget.h"
#include "PlayBackPage/TimeVehicleDataWidget/VehicleDataAnalysisWidget.h"
#include "ziraz/dialogs.h"
#include "ziraz/sharetools.h"
#include "kel_test/test_support.h"
#include "vehicle_test_records.h"

namespace {

QString picture(const char* name) { return VehicleDataAnalysisWidget::PictureStyle(name); }

// Puts the speed settings in place (the store is process-wide).
void setSpeedSettings(const QString& unit, const QString& enabled = "0", const QString& limit = "80",
                      const QString& voice = "/tmp\\kel\\alarm.wav") {
    CSettingsStore* store = CSettingsStore::GetInstance();
    store->SetValueText(SettingKey::SpeedUnitType, unit);
    store->SetValueText(SettingKey::EnableSpeedAlarm, enabled);
    store->SetValueText(SettingKey::SpeedValue, limit);
    store->SetValueText(SettingKey::VoicePath, voice);
}

// Empties the store for the life of the object, then puts the entries back.
class EmptySettings {
public:
    EmptySettings() {
        CSettingsStore::GetInstance()->GetAll(m_saved);
        CSettingsStore::GetInstance()->ReplaceAll({});
    }
    ~EmptySettings() {
        std::vector<CSettings*> added;
        CSettingsStore::GetInstance()->GetAll(added);
        CSettingsStore::GetInstance()->ReplaceAll(m_saved);
        for (CSettings* entry : added) delete entry;
    }

private:
    std::vector<CSettings*> m_saved;
};

// Records the alarm sounds instead of playing them.
class RecordingPanel : public VehicleDataAnalysisWidget {
public:
    std::vector<QUrl> sounds;

protected:
    void playAlarmSound(const QUrl& url) override { sounds.push_back(url); }
};

template <class T = QLabel>
T* child(QWidget* parent, const char* name) {
    T* widget = parent->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

}  // namespace

// --- instrument plates --------------------------------------------------------

TEST(SpeedPlate, NeedlesFollowValidGpsSpeedUpTo140Mph) {
    // The speed needle turns 1.8 degrees per mph from 53.5, so 60 mph gives 53.5 + 108 = 161.5 and
    // 140 mph gives 305.5; 200 mph is held at 305.5. The rotation needle covers 91.28 degrees over
    // the same 140 mph from 143.5: 60 mph gives 143.5 + 91.28 × 60 / 140 = 182.62. 0.5 mph is
    // expected to leave both needles at their rest angles.
    SpeedAndRotatePlateWidget plate;
    EXPECT_EQ(plate.size(), QSize(243, 115));
    struct Case {
        double mph;
        float speedAngle;
        float rotateAngle;
    } cases[] = {
        {0.5, 53.5f, 143.5f},
        {200, 305.5f, 234.78f},
        {140, 305.5f, 234.78f},
        {60, 161.5f, 182.62f},
    };
    for (const Case& c : cases) {
        // Raw speed for the given mph, by the same factor the overspeed cases use; the added 1
        // keeps the truncated integer from falling below the exact value.
        plate.setVehicleData(vehtest::Record(static_cast<uint32_t>(c.mph * 160934.40625 + 1)));
        EXPECT_NEAR(plate.speedAngle(), c.speedAngle, 0.01) << c.mph;
        EXPECT_NEAR(plate.rotateAngle(), c.rotateAngle, 0.01) << c.mph;
    }
    // Without a fix nothing moves, whatever the speed.
    VEH_META_INFO noFix = vehtest::Record(10000000);
    // With gpsValid at 0 the plate ignores the record: the speed needle stays at 161.5 from the 60
    // mph case, not where 10000000 would put it.
    noFix.runInfo.gpsValid = 0;
    plate.setVehicleData(noFix);
    EXPECT_NEAR(plate.speedAngle(), 161.5f, 0.01);
    // reset puts both needles back at their rest angles, 53.5 and 143.5.
    plate.reset();
    EXPECT_FLOAT_EQ(plate.speedAngle(), 53.5f);
    EXPECT_FLOAT_EQ(plate.rotateAngle(), 143.5f);
    // grab paints the plate off screen, so its paint code runs at least once.
    plate.grab();  // paints without trouble
}

// The dial draws its scales: a tick at every 20 miles per hour where the
// speed needle would point, and the ticks of the rotation scale.
TEST(SpeedPlate, DrawsItsScales) {
    SpeedAndRotatePlateWidget plate;
    // Ticks are found by contrast, so the face must be dark for the light ticks to stand out.
    plate.setStyleSheet("background-color: #21262b;");  // the dark face the panel gives it
    const QImage image = plate.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Whether a light, opaque pixel lies within 2 pixels of (x, y).
    const auto tickNear = [&image](double x, double y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb p = image.pixel(qRound(x) + dx, qRound(y) + dy);
                if (qAlpha(p) > 120 && qGray(p) > 150) return true;
            }
        return false;
    };
    // Point at distance r from (cx, cy), with angle 0 straight down and angles growing clockwise
    // on screen: 20 mph gives 20 × 1.8 + 53.5 = 89.5 degrees, about (8.0, 70.5), left of the speed
    // centre.
    const auto at = [](double cx, double cy, double angle, double r) {
        const double a = angle * M_PI / 180.0;
        return QPointF(cx - r * std::sin(a), cy + r * std::cos(a));
    };
    // Speed ticks use the speed needle's formula around (70, 70) at radius 62; rotation ticks
    // split the 91.28 degree span into eighths from 143.5 around (177, 65) at radius 58, so
    // rotation 2 sits at 143.5 + 22.82 = 166.32 degrees.
    const struct {
        const char* scale;
        double cx, cy, angle, radius;
    } ticks[] = {
        {"20 mph", 70, 70, 20 * 1.8 + 53.5, 62},   {"60 mph", 70, 70, 60 * 1.8 + 53.5, 62},
        {"100 mph", 70, 70, 100 * 1.8 + 53.5, 62}, {"140 mph", 70, 70, 140 * 1.8 + 53.5, 62},
        {"rotation 2", 177, 65, 143.5 + 91.28 * 2 / 8, 58}, {"rotation 6", 177, 65, 143.5 + 91.28 * 6 / 8, 58},
    };
    for (const auto& t : ticks) {
        const QPointF p = at(t.cx, t.cy, t.angle, t.radius);
        EXPECT_TRUE(tickNear(p.x(), p.y())) << t.scale;
    }
    // Between two ticks of the speed scale the face stays clear.
    const QPointF gap = at(70, 70, 15 * 1.8 + 53.5, 62);
    EXPECT_FALSE(tickNear(gap.x(), gap.y()));
}

TEST(GForcePlate, ValueTurnsNeedleWithinTwoG) {
    // The plate is expected to come out at twice the two numbers given, with its needle at 180
    // degrees for a zero value.
    XYZPlateWidget plate(48, 48, "Front/Rear");
    EXPECT_EQ(plate.titleLabel()->text(), "Front/Rear");
    EXPECT_EQ(plate.size(), QSize(96, 96));
    EXPECT_DOUBLE_EQ(plate.angle(), 180.0);
    // The angle is 180 + 90 × value, held to 0..360: 0.5 gives 225, 2 and 3 both give 360, and −5
    // gives 0.
    const std::pair<double, double> cases[] = {{3.0, 360}, {2.0, 360}, {-5, 0}, {0, 180}, {0.5, 225}};
    for (const auto& [value, angle] : cases) {
        plate.setValue(value);
        EXPECT_DOUBLE_EQ(plate.angle(), angle) << value;
    }
    // setValueNoUpdate moves the angle by the same rule: −1 gives 180 − 90 = 90.
    plate.setValueNoUpdate(-1);
    EXPECT_DOUBLE_EQ(plate.angle(), 90);
    plate.grab();
}

TEST(HeadingPlate, ShowsCarTurnedInFiveDegreeSteps) {
    VehiclePlateWidget plate;
    // The picture number is (90 − heading) taken modulo 360 and rounded down to a multiple of 5:
    // heading 3 gives 87, so Car_85; 271 gives −181, that is 179, so Car_175; 725 gives −635, that
    // is 85.
    const std::pair<int, int> cases[] = {{0, 90}, {90, 0}, {180, 270}, {270, 180}, {359, 90},
                                         {360, 90}, {725, 85}, {3, 85}, {271, 175}};
    for (const auto& [heading, k] : cases) {
        plate.setHeading(heading);
        EXPECT_EQ(plate.carImageButton()->styleSheet(),
                  QString("image: url(:/Quillmere/Images/PlayBack/VehicleData/car/Car_%1.png);").arg(k))
            << heading;
    }
    // A negative heading leaves the previous picture in place instead of wrapping round.
    const QString before = plate.carImageButton()->styleSheet();
    plate.setHeading(-10);
    EXPECT_EQ(plate.carImageButton()->styleSheet(), before);
}

// --- status panel -------------------------------------------------------------

TEST(VehicleStatusPanel, StartsAtRest) {
    // Before any record the labels hold their resting texts: zero speed in KPH, a two-digit zero
    // satellite count, locate mode N and zeroed degree, minute and second fields.
    VehicleDataAnalysisWidget panel;
    EXPECT_EQ(child(&panel, "speedLabel")->text(), "000 KPH");
    EXPECT_EQ(child(&panel, "satelliteCountLabel")->text(), "00");
    EXPECT_EQ(child(&panel, "locationModelLabel")->text(), "N");
    EXPECT_EQ(child(&panel, "thermometerLabel")->text(), "--C/--F");
    // The fixed captions of the GPS block and the thermometer's tip.
    EXPECT_EQ(child(&panel, "label_2")->text(), "SatelliteCount:");
    EXPECT_EQ(child(&panel, "label_4")->text(), "long:");
    EXPECT_EQ(child(&panel, "label_6")->text(), "lat:");
    EXPECT_EQ(panel.findChild<QSlider*>("termmometerBtn")->toolTip(), "ThermoToolTip");
    EXPECT_EQ(child(&panel, "longValue")->text(), "000.00'00.00\"");
    EXPECT_EQ(child(&panel, "latValue")->text(), "000.00'00.00\"");
    EXPECT_EQ(child<QToolButton>(&panel, "signalbutton")->styleSheet(), picture("satellite/Satellite_0.png"));
    EXPECT_NE(panel.findChild<XYZPlateWidget*>("XPlateWidget"), nullptr);
    EXPECT_NE(panel.findChild<XYZPlateWidget*>("YPlateWidget"), nullptr);
    EXPECT_NE(panel.findChild<XYZPlateWidget*>("ZPlateWidget"), nullptr);
    EXPECT_EQ(panel.xPlate()->titleLabel()->text(), "Left/Right");
    EXPECT_DOUBLE_EQ(panel.zPlate()->angle(), 180.0);
    // The alarm player exists from construction, before any alarm has sounded.
    EXPECT_NE(panel.alarmPlayer(), nullptr);
    // The pictures the panel names are there.
    for (const char* name : {"car/Car_90.png", "car/Car_355.png", "satellite/Satellite_12.png", "P_sel.png",
                             "!_sel.png", "R-nor.png", "alarm_on.png", "left_off.png", "right_on.png"})
        EXPECT_FALSE(QImage(QString(":/Quillmere/Images/PlayBack/VehicleData/") + name).isNull()) << name;
}

TEST(VehicleStatusPanel, SpeedTextAndParkedMarkerFollowTheUnit) {
    VehicleDataAnalysisWidget panel;
    // Raw speed of 100 mph; the cases at plus and minus 2 show the mph text is truncated, so a
    // hair under 100 shows 099.
    const uint32_t mile = static_cast<uint32_t>(1.6093343496322632 * 100000 * 100);
    // The KPH text is the raw speed divided by 100000, truncated and padded to three digits;
    // 123400000 shows 1234, as padding never cuts digits. The parked marker switches between raw
    // 482803 and 482804, both shown as 004, so it is decided on the raw value, not on the text.
    struct Case {
        const char* unit;
        uint32_t speed;
        const char* text;
        const char* parked;
    } cases[] = {
        {"0", 0, "000 KPH", "P.png"},
        {"0", 482803, "004 KPH", "P.png"},
        {"0", 482804, "004 KPH", "P_sel.png"},
        {"0", 4500000, "045 KPH", "P_sel.png"},
        {"0", 123400000, "1234 KPH", "P_sel.png"},
        {"1", mile + 2, "100 MPH", "P_sel.png"},
        {"1", mile - 2, "099 MPH", "P_sel.png"},
        {"2", mile + 2, "100 MPH", "P_sel.png"},
    };
    for (const Case& c : cases) {
        setSpeedSettings(c.unit);
        panel.onUpdateVehicleData1(vehtest::Record(c.speed));
        EXPECT_EQ(child(&panel, "speedLabel")->text(), c.text) << c.speed;
        EXPECT_EQ(child<QToolButton>(&panel, "stopBtn")->styleSheet(), picture(c.parked)) << c.speed;
        // Any unit other than "0" counts as miles: both "1" and "2" give MPH.
        EXPECT_EQ(panel.speedInMiles(), QString(c.unit) != "0");
    }
}

TEST(VehicleStatusPanel, SatellitesLampsAndLocateMode) {
    setSpeedSettings("0");
    VehicleDataAnalysisWidget panel;
    // The count shown is held to 24 and padded to two digits (30 shows 24, 5 shows 05), while the
    // satellite picture stops at 12: 30 and 12 both use Satellite_12.
    const std::tuple<int, const char*, const char*> satellites[] = {
        {30, "24", "satellite/Satellite_12.png"},
        {12, "12", "satellite/Satellite_12.png"},
        {5, "05", "satellite/Satellite_5.png"},
        {0, "00", "satellite/Satellite_0.png"},
    };
    for (const auto& [count, text, image] : satellites) {
        VEH_META_INFO info = vehtest::Record();
        info.runInfo.satelliteCount = static_cast<uint8_t>(count);
        // The locate mode character is shown as it is in the label.
        info.runInfo.locateMode = 'A';
        panel.onUpdateVehicleData1(info);
        EXPECT_EQ(child(&panel, "satelliteCountLabel")->text(), text);
        EXPECT_EQ(child<QToolButton>(&panel, "signalbutton")->styleSheet(), picture(image));
        EXPECT_EQ(child(&panel, "locationModelLabel")->text(), "A");
    }

    // Each lamp takes its on picture when its flag is set; rightLight stays 0 so the right lamp
    // shows off, and a plain record afterwards turns every lamp back off. Reverse uses R.png when
    // on and R-nor.png when off.
    VEH_META_INFO lit = vehtest::Record();
    lit.runInfo.alarm = 1;
    lit.runInfo.reverse = 1;
    lit.runInfo.brake = 1;
    lit.runInfo.leftLight = 1;
    panel.onUpdateVehicleData1(lit);
    EXPECT_EQ(child<QToolButton>(&panel, "alarmBtn")->styleSheet(), picture("alarm_on.png"));
    EXPECT_EQ(child<QToolButton>(&panel, "backCarBtn")->styleSheet(), picture("R.png"));
    EXPECT_EQ(child<QToolButton>(&panel, "brakeBtn")->styleSheet(), picture("!_sel.png"));
    EXPECT_EQ(child<QToolButton>(&panel, "leftTurnBtn")->styleSheet(), picture("left_on.png"));
    EXPECT_EQ(child<QToolButton>(&panel, "rightTurnBtn")->styleSheet(), picture("right_off.png"));

    panel.onUpdateVehicleData1(vehtest::Record());
    EXPECT_EQ(child<QToolButton>(&panel, "alarmBtn")->styleSheet(), picture("alarm_off.png"));
    EXPECT_EQ(child<QToolButton>(&panel, "backCarBtn")->styleSheet(), picture("R-nor.png"));
    EXPECT_EQ(child<QToolButton>(&panel, "brakeBtn")->styleSheet(), picture("!.png"));
    EXPECT_EQ(child<QToolButton>(&panel, "leftTurnBtn")->styleSheet(), picture("left_off.png"));
}

TEST(VehicleStatusPanel, HazardLightsBlinkAtTheRecordRate) {
    setSpeedSettings("0");
    VehicleDataAnalysisWidget panel;
    VEH_META_INFO hazard = vehtest::Record();
    hazard.runInfo.leftLight = 1;
    hazard.runInfo.rightLight = 1;
    const char* expected[] = {"on", "off", "on", "off"};
    for (const char* phase : expected) {
        // With both turn flags set each record flips both lamps together, starting from on, so
        // four records give on, off, on, off.
        panel.onUpdateVehicleData1(hazard);
        EXPECT_EQ(child<QToolButton>(&panel, "leftTurnBtn")->styleSheet(), picture(qPrintable(QString("left_%1.png").arg(phase))));
        EXPECT_EQ(child<QToolButton>(&panel, "rightTurnBtn")->styleSheet(), picture(qPrintable(QString("right_%1.png").arg(phase))));
    }
}

TEST(VehicleStatusPanel, CoordinatesAreWrittenExactly) {
    setSpeedSettings("0");
    VehicleDataAnalysisWidget panel;
    // Packed takes degrees, minutes and seconds in hundredths; the text is three-digit degrees, a
    // dot, two-digit minutes, a quote, seconds as two digits, dot and two digits, a double quote
    // and the hemisphere letter: (0, 0, 1) gives 000.00'00.01"S. Longitude and latitude use the
    // same format.
    struct Case {
        uint32_t packed;
        char hemisphere;
        const char* text;
    } cases[] = {
        {vehtest::Packed(113, 56, 725), 'E', "113.56'07.25\"E"},
        {vehtest::Packed(22, 3, 729), 'N', "022.03'07.29\""
                                           "N"},
        {vehtest::Packed(179, 59, 5999), 'W', "179.59'59.99\"W"},
        {vehtest::Packed(0, 0, 1), 'S', "000.00'00.01\"S"},
    };
    for (const Case& c : cases) {
        VEH_META_INFO info = vehtest::Record();
        info.runInfo.longitude = c.packed;
        info.runInfo.longitudeHemisphere = c.hemisphere;
        info.runInfo.latitude = c.packed;
        info.runInfo.latitudeHemisphere = c.hemisphere;
        panel.onUpdateVehicleData1(info);
        EXPECT_EQ(child(&panel, "longValue")->text(), c.text);
        EXPECT_EQ(child(&panel, "latValue")->text(), c.text);
    }
}

TEST(VehicleStatusPanel, GForcePlatesAndHeading) {
    setSpeedSettings("0");
    VehicleDataAnalysisWidget panel;
    VEH_META_INFO info = vehtest::Record();
    // Each axis value is the sample at index 4 divided by gSensorScale: X 500 / 1000 = 0.5 gives
    // 225, Y −1 gives 90, Z 3 is held at 360.
    info.runInfo.gSensorScale = 1000;
    info.runInfo.gSensorX[4] = 500;
    info.runInfo.gSensorY[4] = -1000;
    info.runInfo.gSensorZ[4] = 3000;
    info.runInfo.gSensorX[0] = 2000;  // only element 4 is shown
    // Expected to show Car_0.png, the picture the heading plate gives for headings above 85 and up
    // to 90 degrees.
    info.runInfo.heading = 9050;
    panel.onUpdateVehicleData1(info);
    EXPECT_DOUBLE_EQ(panel.xPlate()->angle(), 225);
    EXPECT_DOUBLE_EQ(panel.yPlate()->angle(), 90);
    EXPECT_DOUBLE_EQ(panel.zPlate()->angle(), 360);
    EXPECT_TRUE(panel.headingPlate()->carImageButton()->styleSheet().contains("Car_0.png"));

    // Without a divisor the plates stay where they were.
    VEH_META_INFO noSensor = info;
    // A zero scale makes the panel leave the plates alone, so the new X sample of −2 is never
    // applied.
    noSensor.runInfo.gSensorScale = 0;
    noSensor.runInfo.gSensorX[4] = -2000;
    panel.onUpdateVehicleData1(noSensor);
    EXPECT_DOUBLE_EQ(panel.xPlate()->angle(), 225);
    EXPECT_DOUBLE_EQ(panel.zPlate()->angle(), 360);
}

TEST(VehicleStatusPanel, OverSpeedAlarmSoundsAboveTheLimit) {
    // The alarm sounds only when enabled is "1" and the whole-number speed in the chosen unit is
    // above the limit: 80.9 km/h counts as 80, not above 80, while 81 is; 50.5 mph counts as 50
    // and stays quiet, 51 sounds.
    struct Case {
        const char* enabled;
        const char* unit;
        const char* limit;
        uint32_t speed;
        bool sounds;
    } cases[] = {
        {"1", "0", "80", 8090000, false},  // 80.9 km/h counts as 80
        {"1", "0", "80", 8100000, true},
        {"0", "0", "80", 20000000, false},
        {"1", "1", "50", static_cast<uint32_t>(51 * 160934.40625 + 100), true},
        {"1", "1", "50", static_cast<uint32_t>(50.5 * 160934.40625), false},
        {"1", "0", "", 100000, true},  // an empty limit reads as 0
    };
    for (const Case& c : cases) {
        setSpeedSettings(c.unit, c.enabled, c.limit, "/tmp\\kel\\alarm.wav");
        // A new panel for each case, so sounds holds only that case's calls.
        RecordingPanel panel;
        panel.onUpdateVehicleData1(vehtest::Record(c.speed));
        // Two records above the limit are expected to give two sounds, one for each record.
        panel.onUpdateVehicleData1(vehtest::Record(c.speed));
        ASSERT_EQ(panel.sounds.size(), c.sounds ? 2u : 0u) << c.speed << " " << c.limit;
        if (c.sounds) {
            // The backslashes in the stored path come back as slashes in the local-file URL.
            EXPECT_EQ(panel.sounds.front(), QUrl::fromLocalFile("/tmp/kel/alarm.wav"));
        }
    }
}

TEST(VehicleStatusPanel, AlarmGoesToTheMediaPlayer) {
    // Limit 10 km/h against a 50 km/h record, so the real media player is handed the sound.
    setSpeedSettings("0", "1", "10", "/tmp\\kel\\alarm.wav");
    VehicleDataAnalysisWidget panel;
    panel.onUpdateVehicleData1(vehtest::Record(5000000));
    // media() and volume() are the Qt 5 QMediaPlayer calls; the alarm plays at volume 100.
    EXPECT_EQ(panel.alarmPlayer()->media().request().url(), QUrl::fromLocalFile("/tmp/kel/alarm.wav"));
    EXPECT_EQ(panel.alarmPlayer()->volume(), 100);
}

// An alarm sound that cannot play is told to the user, once in a run of the
// program: the file and the player's reason.
TEST(VehicleStatusPanel, AlarmSoundThatCannotPlayIsToldOnce) {
    // The notice flag is shared by all panels for the whole run, so it is cleared first; an
    // earlier alarm in the run could otherwise have used it up.
    VehicleDataAnalysisWidget::ResetAlarmSoundNotice();
    std::vector<ziraz::DialogCall> calls;
    // Takes the place of the dialogs: each request is recorded and answered at once with 0, so
    // nothing waits on a user.
    ziraz::ScopedDialogPresenter presenter([&calls](const ziraz::DialogCall& call) {
        calls.push_back(call);
        return std::optional<int>(0);
    });
    // A file that does not exist under the program's folder; the notice must carry this path as it
    // is.
    const QString missing = kel_test::ProgramFolder() + "/no such sound.wav";
    setSpeedSettings("0", "1", "10", missing);
    VehicleDataAnalysisWidget panel;
    VehicleDataAnalysisWidget other;
    panel.onUpdateVehicleData1(vehtest::Record(5000000));
    // The player reports its error asynchronously, so the notices are counted only after the error
    // has arrived.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return panel.alarmPlayer()->error() != QMediaPlayer::NoError; }));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, ziraz::DialogKind::Information);
    // The notice text joins the path with the player's own errorString, which must not be empty.
    EXPECT_EQ(calls[0].text, "The alarm sound " + missing + " cannot be played: " + panel.alarmPlayer()->errorString());
    EXPECT_FALSE(panel.alarmPlayer()->errorString().isEmpty());
    EXPECT_TRUE(calls[0].flags[1]);   // stays until clicked
    EXPECT_FALSE(calls[0].flags[2]);  // does not close by itself

    // The next alarms, of this panel and of the other one, say nothing more.
    panel.onUpdateVehicleData1(vehtest::Record(5000000));
    other.onUpdateVehicleData1(vehtest::Record(5000000));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return other.alarmPlayer()->error() != QMediaPlayer::NoError; }));
    EXPECT_EQ(calls.size(), 1u);
}

// The program's own alarm sound plays through Qt's media playback with the
// system's media elements (an audio output that discards the sound stands in
// for the sound card): to its end, with no error and no notice.
TEST(VehicleStatusPanel, ProgramsAlarmSoundPlays) {
    VehicleDataAnalysisWidget::ResetAlarmSoundNotice();
    // Points GStreamer's playbin at fakesink for the life of the scope, so the sound is decoded
    // and played without a sound card.
    kel_test::ScopedEnv sink("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    std::vector<ziraz::DialogCall> calls;
    ziraz::ScopedDialogPresenter presenter([&calls](const ziraz::DialogCall& call) {
        calls.push_back(call);
        return std::optional<int>(0);
    });
    // The sound is expected in the build's bin folder; a missing file stops the test at once.
    const QString sound = kel_test::BinaryDir() + "/bin/alarm_input.wav";
    ASSERT_TRUE(QFileInfo::exists(sound));
    setSpeedSettings("0", "1", "10", sound);
    VehicleDataAnalysisWidget panel;
    panel.onUpdateVehicleData1(vehtest::Record(5000000));
    QMediaPlayer* player = panel.alarmPlayer();
    // Stops waiting at the end of the media or at an error, whichever comes first, so a failure
    // shows its error string instead of a timeout.
    ASSERT_TRUE(kel_test::WaitUntil([player] {
        return player->mediaStatus() == QMediaPlayer::EndOfMedia || player->error() != QMediaPlayer::NoError;
    }));
    EXPECT_EQ(player->error(), QMediaPlayer::NoError) << player->errorString().toStdString();
    EXPECT_EQ(player->mediaStatus(), QMediaPlayer::EndOfMedia);
    EXPECT_GT(player->duration(), 0);
    EXPECT_TRUE(calls.empty());
}

TEST(VehicleStatusPanel, RecordIsPassedOnFirstEvenWithoutSettings) {
    VehicleDataAnalysisWidget panel;
    // Records every signalVehInfo emission together with the record it carries.
    QSignalSpy spy(&panel, &VehicleDataAnalysisWidget::signalVehInfo);
    {
        // Settings are empty only inside this block and come back before the panel is destroyed.
        EmptySettings empty;
        VEH_META_INFO info = vehtest::Record(9000000);
        info.runInfo.satelliteCount = 7;
        panel.onUpdateVehicleData1(info);
        // The record is emitted even with no settings, with its raw speed unchanged.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<VEH_META_INFO>().runInfo.speed, 9000000u);
        // Without the unit setting nothing else is shown.
        EXPECT_EQ(child(&panel, "speedLabel")->text(), "000 KPH");
        EXPECT_EQ(child(&panel, "satelliteCountLabel")->text(), "00");
    }
}

TEST(VehicleStatusPanel, PositionIsShownWithoutAlarmSettings) {
    VehicleDataAnalysisWidget panel;
    // Made after the panel, so it is destroyed first and the settings return while the panel still
    // exists.
    EmptySettings empty;
    // Only the unit is set; with no alarm entries the speed, satellites and longitude still show.
    CSettingsStore::GetInstance()->SetValueText(SettingKey::SpeedUnitType, "0");
    VEH_META_INFO info = vehtest::Record(4500000);
    info.runInfo.satelliteCount = 9;
    info.runInfo.longitude = vehtest::Packed(113, 56, 725);
    info.runInfo.longitudeHemisphere = 'E';
    panel.onUpdateVehicleData1(info);
    EXPECT_EQ(child(&panel, "speedLabel")->text(), "045 KPH");
    EXPECT_EQ(child(&panel, "satelliteCountLabel")->text(), "09");
    EXPECT_EQ(child(&panel, "longValue")->text(), "113.56'07.25\"E");
}

TEST(VehicleStatusPanel, GeneratedTrackRecordsShowTheirValues) {
    setSpeedSettings("0");
    VehicleDataAnalysisWidget panel;
    // The expected texts are computed from each record's own fields: speed truncated and padded,
    // longitude through CoordinateText, and the count held to 24.
    const std::vector<VEH_META_INFO> records = vehtest::TrackRecords(7, 20);
    ASSERT_FALSE(records.empty());
    for (const VEH_META_INFO& info : records) {
        panel.onUpdateVehicleData1(info);
        EXPECT_EQ(child(&panel, "speedLabel")->text(),
                  QString("%1 KPH").arg(info.runInfo.speed / 100000u, 3, 10, QChar('0')));
        EXPECT_EQ(child(&panel, "longValue")->text(),
                  VehicleDataAnalysisWidget::CoordinateText(info.runInfo.longitude, info.runInfo.longitudeHemisphere));
        const int sats = std::min<int>(info.runInfo.satelliteCount, 24);
        EXPECT_EQ(child(&panel, "satelliteCountLabel")->text(), QString("%1").arg(sats, 2, 10, QChar('0')));
    }
}

TEST(VehicleStatusPanel, HemisphereCodes) {
    // E, W, N and S map to 1 to 4 in that order; an unknown letter such as 'x' gives 0.
    EXPECT_EQ(VehicleDataAnalysisWidget::HemisphereCode('E'), 1);
    EXPECT_EQ(VehicleDataAnalysisWidget::HemisphereCode('W'), 2);
    EXPECT_EQ(VehicleDataAnalysisWidget::HemisphereCode('N'), 3);
    EXPECT_EQ(VehicleDataAnalysisWidget::HemisphereCode('S'), 4);
    EXPECT_EQ(VehicleDataAnalysisWidget::HemisphereCode('x'), 0);
}

// --- tab panel ----------------------------------------------------------------

TEST(TimeVehicleDataPanel, TabsAndRecordReachesTheChartOnce) {
    setSpeedSettings("0");
    TimeVehicleDataWidget panel;
    ziraz::TabWidget* tabs = panel.tabWidget();
    // Three tabs in a fixed order, with the first one selected at the start.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), "TimeAxis");
    EXPECT_EQ(tabs->tabText(1), "VehicleData");
    EXPECT_EQ(tabs->tabText(2), "Gravity");
    // The status panel scrolls inside its tab when the tab is narrower than it.
    EXPECT_TRUE(panel.findChild<QWidget*>("vehicleDataTab")->isAncestorOf(panel.vehicleDataAnalysisWidget()));
    EXPECT_EQ(panel.gravitySensorWidget()->parentWidget()->objectName(), "gravityTab");

    VEH_META_INFO info = vehtest::Record(4500000);
    info.runInfo.gSensorScale = 1000;
    panel.vehicleDataAnalysisWidget()->onUpdateVehicleData1(info);
    // One record adds nine points to the X plot and one to the speed plot; after the tab switch a
    // second record brings X to 18, not 27, so the record reaches the chart once whichever tab is
    // current.
    EXPECT_EQ(panel.gravitySensorWidget()->plotX()->graph(0)->dataCount(), 9);
    EXPECT_EQ(panel.gravitySensorWidget()->plotSpeed()->graph(0)->dataCount(), 1);

    tabs->setCurrentIndex(1);
    panel.vehicleDataAnalysisWidget()->onUpdateVehicleData1(info);
    EXPECT_EQ(panel.gravitySensorWidget()->plotX()->graph(0)->dataCount(), 18);
    EXPECT_EQ(panel.findChild<QLabel*>("speedLabel")->text(), "045 KPH");

    // The record type is known by name, for the queued hops from the player.
    EXPECT_NE(QMetaType::type("VEH_META_INFO"), QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::sizeOf(QMetaType::type("VEH_META_INFO")), 564);
}

// The lamps are seen: each shows a picture from the start (off) and a
// different one when its signal is on.
TEST(VehicleStatusPanel, LampsShowTheirPicturesOffAndOn) {
    setSpeedSettings("0");
    VehicleDataAnalysisWidget panel;
    // A fixed size and show() let the layout give each lamp real geometry before anything is
    // grabbed.
    panel.resize(1038, 130);
    panel.show();
    // The lamp as seen: drawn over the face it sits on.
    const auto drawn = [](QWidget* w) {
        // Grabs the parent's area under the button, so the lamp is seen over the face it is drawn
        // on rather than on its own background.
        return w->parentWidget()->grab(w->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Pixels that stand out from the face (its colour at the lamp's corner).
    const auto visible = [](const QImage& image) {
        // The top-left pixel stands for the face; a pixel counts as visible when its grey differs
        // from it by more than 40.
        const int face = qGray(image.pixel(0, 0));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAbs(qGray(image.pixel(x, y)) - face) > 40;
        return n;
    };
    const struct {
        const char* name;
        std::function<void(VEH_META_INFO&)> light;
    } lamps[] = {
        {"leftTurnBtn", [](VEH_META_INFO& i) { i.runInfo.leftLight = 1; }},
        {"rightTurnBtn", [](VEH_META_INFO& i) { i.runInfo.rightLight = 1; }},
        {"alarmBtn", [](VEH_META_INFO& i) { i.runInfo.alarm = 1; }},
        {"brakeBtn", [](VEH_META_INFO& i) { i.runInfo.brake = 1; }},
        {"backCarBtn", [](VEH_META_INFO& i) { i.runInfo.reverse = 1; }},
    };
    for (const auto& lamp : lamps) {
        SCOPED_TRACE(lamp.name);
        auto* button = child<QToolButton>(&panel, lamp.name);
        // A plain record first, so each lamp starts from off whatever the previous lamp left
        // behind.
        panel.onUpdateVehicleData1(vehtest::Record());
        const QImage off = drawn(button);
        EXPECT_GT(visible(off), 10) << "the lamp cannot be seen when off";
        VEH_META_INFO lit = vehtest::Record();
        lamp.light(lit);
        panel.onUpdateVehicleData1(lit);
        const QImage on = drawn(button);
        EXPECT_GT(visible(on), 10);
        // On and off must give different images, not just any picture.
        EXPECT_NE(on, off);
    }
    // Before any record every lamp shows its off picture.
    VehicleDataAnalysisWidget fresh;
    // A non-empty style sheet in a new panel means every lamp has its off picture before any
    // record arrives.
    for (const auto& lamp : lamps) EXPECT_FALSE(child<QToolButton>(&fresh, lamp.name)->styleSheet().isEmpty()) << lamp.name;
}

// At the smallest window (the tab panel beside the search panel) every tab
// title shows whole, selected or not, and the instruments never overlap.
TEST(TimeVehicleDataPanel, TitlesWholeAndInstrumentsApartAtTheSmallestWindow) {
    setSpeedSettings("0");
    // Each width gets a new panel, so nothing carries over from the other width.
    for (int width : {885, 1530}) {
        SCOPED_TRACE(width);
        TimeVehicleDataWidget panel;
        panel.resize(width, 220);
        panel.show();
        // A minimum width larger than the window would leave the panel wider than it was asked to
        // be.
        EXPECT_EQ(panel.width(), width);  // the panel does not ask for more than the window has
        ziraz::TabWidget* tabs = panel.tabWidget();
        // Every title is checked once with each tab selected in turn.
        for (int selected = 0; selected < tabs->count(); ++selected) {
            tabs->setCurrentIndex(selected);
            QApplication::processEvents();
            QTabBar* bar = tabs->tabBar();
            for (int i = 0; i < tabs->count(); ++i) {
                SCOPED_TRACE(tabs->tabText(i).toStdString());
                // A title counts as whole when its tab is at least 8 pixels wider than the text
                // and lies inside the bar.
                EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(tabs->tabText(i)) + 8);
                EXPECT_GE(bar->tabRect(i).left(), 0);
                EXPECT_LE(bar->tabRect(i).right(), bar->width());
            }
        }
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        VehicleDataAnalysisWidget* data = panel.vehicleDataAnalysisWidget();
        // The instruments must come left to right in this order, each starting after the previous
        // one's right edge; −1 lets the first start at 0.
        int right = -1;
        for (const char* name : {"speedAndRotateWidget", "vehicleStateWidget", "XWidget", "YWidget", "ZWidget",
                                 "VWidget", "widget_7"}) {
            SCOPED_TRACE(name);
            QWidget* w = data->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr);
            EXPECT_GT(w->x(), right) << "overlaps the one before";
            right = w->geometry().right();
        }
        // The GPS block's texts fit its width.
        for (const char* name : {"label_2", "longValue", "latValue"}) {
            auto* label = data->findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr) << name;
            int width = label->fontMetrics().horizontalAdvance(label->text());
            // The caption shares the block's width with a two-digit count, with 6 pixels added
            // between the two.
            if (std::string(name) == "label_2")
                width += 6 + data->findChild<QLabel*>("satelliteCountLabel")->fontMetrics().horizontalAdvance("00");
            EXPECT_LE(width, data->findChild<QWidget*>("widget_7")->width()) << name;
        }
    }
}
