// SPDX-License-Identifier: GPL-3.0-or-later
#include "Map/WebEngineView.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>
#include <QWebEnginePage>

#include "common/InterfaceHelpers.h"
#include "Map/MapEnvironment.h"
#include "storage/Settings.h"
#include "ziraz/ziraz.h"

namespace {
// The observer is shared by every view. It is copied out under the lock before it is called, as
// the map sources are.
QMutex g_observerLock;
WebEngineView::ScriptObserver g_observer;
}  // namespace

namespace {
// Platforms without OpenGL (offscreen, minimal) cannot draw the page through
// the default scene graph; the software one works everywhere. The choice is
// read when the first web view is made, so it is settled here.
void chooseSceneGraphForPlatform() {
    const QString platform = QGuiApplication::platformName();
    // The variable is only set when it is empty, so a scene graph chosen in the environment wins.
    if ((platform == "offscreen" || platform == "minimal") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        qputenv("QMLSCENE_DEVICE", "softwarecontext");
}
}  // namespace

// Runs in every constructor. After the first view has set the variable, the call changes nothing.
WebEngineView::WebEngineView(QWidget* parent) : QWebEngineView(parent) { chooseSceneGraphForPlatform(); }

WebEngineView::~WebEngineView() = default;

// Returns the previous observer so the caller can restore it.
WebEngineView::ScriptObserver WebEngineView::SetScriptObserver(ScriptObserver observer) {
    QMutexLocker lock(&g_observerLock);
    std::swap(g_observer, observer);
    return observer;
}

void WebEngineView::runScript(const QString& script) {
    ScriptObserver observer;
    {
        QMutexLocker lock(&g_observerLock);
        observer = g_observer;
    }
    // The observer sees each script before it runs, even when there is no page to run it in.
    if (observer) observer(this, script);
    if (QWebEnginePage* p = page()) p->runJavaScript(script);
}

QString WebEngineView::PageFileName(int mapType, int language) {
    // Language 1 picks the "zh.html" page; any other value picks the English one.
    const QString suffix = language == 1 ? "zh.html" : "en.html";
    if (mapType == 0) return "playback_osm_" + suffix;
    if (mapType == 1) return "playback_google_" + suffix;
    // Map types other than 0 and 1 give an empty name, which makes loadMapPage do nothing.
    return QString();
}

void WebEngineView::loadMapPage() {
    const int language = MapEnvironment::CurrentLanguage();
    const int mapType = CSettingsStore::GetInstance()->GetValueText(SettingKey::MapType).toInt();
    const QString fileName = PageFileName(mapType, language);
    if (fileName.isEmpty()) return;
    const QString folder = ziraz::GetTargetPath();
    const QString path = QDir::cleanPath(folder + "/map/" + fileName);
    // Type 0 pages are loaded by file URL. The request is recorded and the HTML fields are
    // cleared, so only one kind of request is on record at a time.
    if (mapType == 0) {
        m_requestedUrl = QUrl::fromLocalFile(path);
        m_requestedHtml.clear();
        m_requestedBaseUrl.clear();
        page()->load(m_requestedUrl);
        return;
    }
    QFile file(path);
    // If the file cannot be opened, the view and the recorded request stay as they were.
    if (!file.open(QIODevice::ReadOnly)) return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString html = stream.readAll();
    file.close();
    // The key goes into a URL of the page: keep it from ending the URL, the
    // attribute or the script it stands in.
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(MapEnvironment::MapKey()));
    // The encoded key is inserted after every "&key=" in the page, so the page only receives a key
    // where it carries such a parameter.
    html.replace("&key=", "&key=" + key, Qt::CaseSensitive);
    m_requestedUrl.clear();
    m_requestedHtml = html;
    // The base URL lets the page's relative scripts and images resolve from the map folder.
    m_requestedBaseUrl = QUrl::fromLocalFile(folder + "map/");
    page()->setHtml(m_requestedHtml, m_requestedBaseUrl);
}

QString WebEngineView::MoveMarkerScript(const RUN_INFO& point) {
    // An invalid fix yields no script.
    if (point.gpsValid == 0) return QString();
    double lon = LongitudeToDegrees(point.longitude);
    double lat = LatitudeToDegrees(point.latitude);
    if (point.longitudeHemisphere == 'W') lon = -lon;
    if (point.latitudeHemisphere == 'S') lat = -lat;
    // A position exactly on the equator or the prime meridian is treated as no position.
    if (lat == 0.0 || lon == 0.0) return QString();
    // Integer division drops the remainder: 27550 gives 275.
    const int heading = point.heading / 100;
    // Latitude and longitude go out with 15 decimals, then the heading, then a fixed 1.
    return QString("MoveMarker(\"%1\", \"%2\", \"%3\", \"%4\")")
        .arg(QString::number(lat, 'f', 15), QString::number(lon, 'f', 15),
             QString::number(static_cast<double>(heading), 'g'), QString::number(1));
}

void WebEngineView::moveMarker(RUN_INFO point) {
    // Without a page nothing is built, so the observer is not told either.
    if (!page()) return;
    const QString script = MoveMarkerScript(point);
    if (!script.isEmpty()) runScript(script);
}

void WebEngineView::removeMarker() { runScript("Remove()"); }

void WebEngineView::createETranslator() {
    // All arguments are fixed. The call always sends the same values.
    runScript(QString("CreateETranslator(%1, %2, %3, %4,%5, %6, \"%7\")")
                  .arg(1)
                  .arg(0)
                  .arg(0)
                  .arg(0)
                  .arg(0)
                  .arg(1)
                  .arg("1111"));
}

void WebEngineView::clearETranslator() { runScript(QString("ClearETranslator(%1)").arg(1)); }
