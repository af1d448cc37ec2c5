// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/SetupCipher.h"

#include <QByteArray>
#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QUuid>
#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "storage/KelLogging.h"
#include "ziraz/genericds.h"
#include "ziraz/ziraz.h"

namespace {

// The key and IV must each be exactly 16 bytes, the AES-128 key size and block size. RunCipher
// refuses any other size.
constexpr size_t kKeyBytes = 16;
// Passed as `count` to IteratedSha256 by DeriveSegmentKeys.
constexpr int kSegmentDigestRounds = 100;

// Pieces of the built-in pairs; each text is the Base64 form of its bytes,
// joined at run time in the order of its index row.
const char* const kPieces[] = {
    "OWgxdQ==", "S0tCTTFW", "UE9Zbmk4", "ZXpwMw==", "SEk2RDhv", "U21vcg==",
    "dGQwS09o", "UmFScDNG", "ek40WjFp", "eXBKcVU5", "TkhFNWIy", "RUwyMQ==",
};
// Each row lists indexes into kPieces in the order they are joined. Every index must be below the
// 12 pieces, because Assemble does not check them.
const int kDefaultKey[] = {4, 8, 0};
const int kDefaultIv[] = {1, 9, 5};
const int kFileKey[] = {2, 6, 3};
const int kFileIv[] = {7, 10, 11};

template <size_t N>
std::string Assemble(const int (&order)[N]) {
    std::string text;
    for (int index : order) text += kPieces[index];
    // The joined text is Base64-decoded as a whole, without the abort flag. The result bytes
    // become the key or IV string.
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text));
    return bytes.toStdString();
}

// Copies exactly size() bytes, so zero bytes inside the data are kept.
std::string ToStd(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

// Strict Base64 (standard alphabet, "=" padding). ASCII white space is
// skipped, so a text file that ends in a line break still reads.
bool DecodeBase64(const std::string& text, QByteArray* out) {
    QByteArray compact;
    compact.reserve(static_cast<int>(text.size()));
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') continue;
        compact.append(c);
    }
    // Empty input, or input that is only white space, fails. So DecryptString refuses an empty
    // string.
    if (compact.isEmpty()) return false;
    // With AbortOnBase64DecodingErrors, a character outside the alphabet or wrong padding fails
    // the decode instead of being skipped.
    QByteArray::FromBase64Result r =
        QByteArray::fromBase64Encoding(compact, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return false;
    *out = r.decoded;
    return true;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One pass of the cipher over `in`. False on any failure, bad padding
// included.
bool RunCipher(const SetupCipherKeys& keys, bool encrypt, const QByteArray& in, QByteArray* out) {
    if (keys.key.size() != kKeyBytes || keys.iv.size() != kKeyBytes) return false;
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    const auto* key = reinterpret_cast<const unsigned char*>(keys.key.data());
    const auto* iv = reinterpret_cast<const unsigned char*>(keys.iv.data());
    // AES-128-CBC with OpenSSL's default PKCS padding. `encrypt` selects the direction over the
    // same key and IV.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) return false;
    // Update may emit up to the input length plus one block less a byte, and Final one more block.
    // Two blocks of headroom covers both: a 20-byte input enciphers to 32 bytes, a 16-byte input
    // also to 32.
    std::vector<unsigned char> buf(static_cast<size_t>(in.size()) + 2 * kKeyBytes);
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), buf.data(), &n1, reinterpret_cast<const unsigned char*>(in.constData()),
                         in.size()) != 1)
        return false;
    // When deciphering, Final checks the padding. A wrong key or cut data usually fails here and
    // gives false.
    if (EVP_CipherFinal_ex(ctx.get(), buf.data() + n1, &n2) != 1) return false;
    *out = QByteArray(reinterpret_cast<const char*>(buf.data()), n1 + n2);
    return true;
}

QString HexUpper(const uint8_t* bytes, int count) {
    QString text;
    // Two uppercase hex digits per byte, so 8 bytes give the 16 characters that kKeyBytes
    // requires.
    for (int i = 0; i < count; ++i) text += QString::asprintf("%02X", bytes[i]);
    return text;
}

// The segment values below every root child named "Segments".
QStringList ReadSegments(const ziraz::GenericDS& root) {
    QStringList values;
    // Only direct children of the root are searched. The values of several "Segments" elements are
    // joined in document order.
    for (ziraz::GenericDS child = root.FirstChild(); !child.isNull(); child = child.NextSibling()) {
        if (child.GetName() != QLatin1String("Segments")) continue;
        for (ziraz::GenericDS s = child.FirstChild(); !s.isNull(); s = s.NextSibling()) values << s.GetValue();
    }
    return values;
}

}  // namespace

// ---- SetupCipher -------------------------------------------------------------

std::atomic<SetupCipher*> SetupCipher::s_instance{nullptr};

SetupCipher::SetupCipher() : m_keys(DefaultCipherKeys()) {}

SetupCipher* SetupCipher::GetInstance() {
    // The same double-checked creation as the settings store. The cipher is never deleted.
    SetupCipher* p = s_instance.load(std::memory_order_acquire);
    if (!p) {
        static QMutex createLock;
        QMutexLocker locker(&createLock);
        p = s_instance.load(std::memory_order_relaxed);
        if (!p) {
            p = new SetupCipher;
            s_instance.store(p, std::memory_order_release);
        }
    }
    return p;
}

SetupCipherKeys SetupCipher::SwapKeys(const SetupCipherKeys& keys) {
    QMutexLocker locker(&m_lock);
    // The previous pair is returned so the caller can put it back, as ScopedCipherKeys does.
    SetupCipherKeys previous = m_keys;
    m_keys = keys;
    return previous;
}

SetupCipherKeys SetupCipher::CurrentKeys() const {
    QMutexLocker locker(&m_lock);
    return m_keys;
}

bool SetupCipher::EncryptString(std::string& out, const std::string& in) {
    // The plain text is first turned into Base64, then enciphered, and the result is Base64 again.
    // An empty input gives an empty inner text, a single padding block of 16 bytes, and 24 output
    // characters.
    const QByteArray inner = QByteArray::fromStdString(in).toBase64();
    QByteArray cipher;
    // CurrentKeys copies the pair once, so a swap on another thread cannot mix one pair's key with
    // another's IV.
    if (!RunCipher(CurrentKeys(), true, inner, &cipher)) return false;
    out = ToStd(cipher.toBase64());
    return true;
}

bool SetupCipher::DecryptString(std::string& out, const std::string& in) {
    QByteArray cipher;
    if (!DecodeBase64(in, &cipher)) return false;
    QByteArray inner;
    if (!RunCipher(CurrentKeys(), false, cipher, &inner)) return false;
    // The inner text is Base64 and holds no zero byte, so everything from the first zero byte on
    // is dropped before decoding.
    const int zero = inner.indexOf('\0');
    if (zero >= 0) inner.truncate(zero);
    QByteArray plain;
    if (!DecodeBase64(ToStd(inner), &plain)) {
        // An empty plain text enciphers to an empty inner text.
        if (!inner.isEmpty()) return false;
        plain.clear();
    }
    out = ToStd(plain);
    return true;
}

// The pair is process-wide. Calls from any thread while the object lives use the swapped pair.
// Nested scopes restore correctly only when they end in reverse order.
ScopedCipherKeys::ScopedCipherKeys(const SetupCipherKeys& keys)
    : m_previous(SetupCipher::GetInstance()->SwapKeys(keys)) {}

ScopedCipherKeys::~ScopedCipherKeys() { SetupCipher::GetInstance()->SwapKeys(m_previous); }

SetupCipherKeys DefaultCipherKeys() { return SetupCipherKeys{Assemble(kDefaultKey), Assemble(kDefaultIv)}; }

SetupCipherKeys SetupFileCipherKeys() { return SetupCipherKeys{Assemble(kFileKey), Assemble(kFileIv)}; }

// ---- digests and derivation ------------------------------------------------------

void IteratedSha256(const std::string& input, int count, uint8_t out[32]) {
    unsigned int len = 0;
    EVP_Digest(input.data(), input.size(), out, &len, EVP_sha256(), nullptr);
    for (int i = 1; i < count; ++i) {
        char hex[65];
        // A size of 3 leaves room for two digits and the terminating zero. hex[64] takes the last
        // zero, and only 64 bytes are hashed.
        for (int j = 0; j < 32; ++j) snprintf(hex + 2 * j, 3, "%02X", out[j]);
        EVP_Digest(hex, 64, out, &len, EVP_sha256(), nullptr);
    }
}

bool DeriveSegmentKeys(const QStringList& segments, SetupCipherKeys* out) {
    // Exactly four segments are needed. Segments 0 and 1 are hashed joined together, and so are
    // segments 2 and 3.
    if (segments.size() != 4 || !out) return false;
    uint8_t d1[32], d2[32];
    IteratedSha256(ToStd(segments[0].toUtf8() + segments[1].toUtf8()), kSegmentDigestRounds, d1);
    IteratedSha256(ToStd(segments[2].toUtf8() + segments[3].toUtf8()), kSegmentDigestRounds, d2);
    // The key is the first 8 bytes of d1 and the IV the last 8 bytes of d2, from offset 24. Each
    // is written as 16 ASCII hex characters, which meets kKeyBytes.
    out->key = HexUpper(d1, 8).toStdString();
    out->iv = HexUpper(d2 + 24, 8).toStdString();
    return true;
}

// ---- enciphered files ------------------------------------------------------------

QString ReadDecipheredFile(const QString& path) {
    QFile file(path);
    // An unreadable file, an empty file and a file that fails to decipher all give an empty
    // string, and callers cannot tell them apart.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    const QString content = QString::fromUtf8(file.readAll());
    file.close();
    if (content.isEmpty()) return QString();
    // The file pair holds only until return. The previous pair is restored when fileKeys goes out
    // of scope.
    ScopedCipherKeys fileKeys(SetupFileCipherKeys());
    std::string plain;
    if (!SetupCipher::GetInstance()->DecryptString(plain, ziraz::ConvertFromUnicode(content))) return QString();
    return ziraz::ConvertToUnicode(plain);
}

QString NewGuidText() {
    const QUuid id = QUuid::createUuid();
    // 32 uppercase hex digits, without braces or dashes.
    return QString::asprintf("%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", id.data1, id.data2, id.data3,
                             id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5],
                             id.data4[6], id.data4[7]);
}

// ---- DESetupConfig ---------------------------------------------------------------

DESetupConfig* DESetupConfig::instance() {
    static std::atomic<DESetupConfig*> s_config{nullptr};
    DESetupConfig* p = s_config.load(std::memory_order_acquire);
    if (!p) {
        static QMutex createLock;
        QMutexLocker locker(&createLock);
        p = s_config.load(std::memory_order_relaxed);
        if (!p) {
            p = new DESetupConfig;
            s_config.store(p, std::memory_order_release);
        }
    }
    return p;
}

// Until a file gives its own pair, the default pair stands, so the cipher
// never gets an empty pair from here.
DESetupConfig::DESetupConfig() : m_keys(DefaultCipherKeys()) {}

bool DESetupConfig::Load(const QString& path) {
    const QString text = ReadDecipheredFile(path);
    // When reading or deciphering fails, the path, segments and keys all stay as they were.
    if (text.isEmpty()) return false;
    QMutexLocker locker(&m_lock);
    // The path is recorded before parsing, so it is kept even when the XML is refused.
    m_path = path;
    ziraz::GenericDS root;
    if (!root.loadXmlString(text)) {
        // Refused or not well-formed: the keys stay, the file is kept.
        qCWarning(lcKelStorage).noquote() << "DESetupConfig::Load" << path << root.errorString();
        return false;
    }
    m_segments = ReadSegments(root);
    // When the file holds other than four segment values, derivation returns false. m_keys then
    // keeps its earlier pair, while m_segments already holds the new list.
    DeriveSegmentKeys(m_segments, &m_keys);
    return true;
}

SetupCipherKeys DESetupConfig::GetKeys() const {
    QMutexLocker locker(&m_lock);
    return m_keys;
}

QStringList DESetupConfig::Segments() const {
    QMutexLocker locker(&m_lock);
    return m_segments;
}

QString DESetupConfig::Path() const {
    QMutexLocker locker(&m_lock);
    return m_path;
}

// Every segment value is replaced with a new GUID text, and the file is re-enciphered with the
// file pair. m_segments and m_keys are not changed, so new keys come only from a later Load.
bool DESetupConfig::WriteNewSegments(const QString& path) {
    const QString text = ReadDecipheredFile(path);
    if (text.isEmpty()) return false;
    {
        QMutexLocker locker(&m_lock);
        m_path = path;
    }
    ziraz::GenericDS root;
    if (!root.loadXmlString(text)) return false;
    for (ziraz::GenericDS child = root.FirstChild(); !child.isNull(); child = child.NextSibling()) {
        if (child.GetName() != QLatin1String("Segments")) continue;
        for (ziraz::GenericDS s = child.FirstChild(); !s.isNull(); s = s.NextSibling()) s.SetValue(NewGuidText());
    }
    // Keep the XML declaration the file had.
    QString declaration;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("<?xml"))) {
        const int end = trimmed.indexOf(QLatin1String("?>"));
        // Everything up to and including "?>" is taken, with a line break added, and put before
        // the element text.
        if (end > 0) declaration = trimmed.left(end + 2) + QLatin1Char('\n');
    }
    const QString xml = declaration + root.elemToString();

    std::string cipher;
    {
        // The scope ends before the file is written, so the previous pair is restored whether
        // encipherment succeeds or not.
        ScopedCipherKeys fileKeys(SetupFileCipherKeys());
        if (!SetupCipher::GetInstance()->EncryptString(cipher, ziraz::ConvertFromUnicode(xml))) return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (file.write(cipher.data(), static_cast<qint64>(cipher.size())) != static_cast<qint64>(cipher.size())) {
        // On a short write the temporary file is discarded and the existing file stays. Only
        // commit() replaces it.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
