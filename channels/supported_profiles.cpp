/*
 * Implements the profile catalogue as a QDomDocument of rorg, func and type elements, each with
 * number and title children and, on types, an ico child. Entries are found either by their
 * position among siblings with the same tag (NthChild) or by their exact number text
 * (PositionOfNumber). Both lookups give a null element or -1 instead of failing, so a bad parent
 * quietly empties everything below it. ListFuncs and ListTypes store the chosen RORG and FUNC, so
 * ListTypes depends on an earlier ListFuncs. The Rx catalogue is parsed from an embedded resource,
 * and the Tx subclass fills the same structure through CreateRoot and the Add methods.
 */
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"

namespace {

const QString RorgTag = QStringLiteral("rorg");
const QString FuncTag = QStringLiteral("func");
const QString TypeTag = QStringLiteral("type");
const QString NumberTag = QStringLiteral("number");
const QString TitleTag = QStringLiteral("title");
const QString IcoTag = QStringLiteral("ico");

// A missing child reads as the empty text.
QString ChildText(const QDomElement& element, const QString& name) {
    return element.firstChildElement(name).text();
}

quint8 NumberByte(const QDomElement& entry) {
    // Number texts are hexadecimal; a text that does not parse becomes 0.
    return static_cast<quint8>(ChildText(entry, NumberTag).toUInt(nullptr, 16));
}

// Walks the children of one kind in document order.
template <typename Visit>
void ForEachChild(const QDomElement& parent, const QString& tag, Visit visit) {
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag)) {
        visit(child);
    }
}

// The child of this kind at a position; null when there is none.
QDomElement NthChild(const QDomElement& parent, const QString& tag, int index) {
    // A negative index, including the -1 of a failed number lookup, yields a null element rather
    // than the first child.
    if (parent.isNull() || index < 0) {
        return {};
    }
    QDomElement child = parent.firstChildElement(tag);
    // Stops early when the children run out, so an index past the last gives the null element.
    for (int i = 0; i < index && !child.isNull(); ++i) {
        child = child.nextSiblingElement(tag);
    }
    return child;
}

// The position of the first child of this kind whose number text is exactly this
// one; -1 when there is none. Duplicated numbers thus always resolve to the first.
int PositionOfNumber(const QDomElement& parent, const QString& tag, const QString& number) {
    if (parent.isNull()) {
        return -1;
    }
    int position = 0;
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag), ++position) {
        // This is an exact text comparison, so "0a" or "A" would not match "0A".
        if (ChildText(child, NumberTag) == number) {
            return position;
        }
    }
    return -1;
}

QDomElement ChildWithNumber(const QDomElement& parent, const QString& tag, const QString& number) {
    // A number that is not found gives position -1, which NthChild turns into a null element.
    return NthChild(parent, tag, PositionOfNumber(parent, tag, number));
}

// Numbers are always written as two upper-case hexadecimal digits, so a byte must
// be too before it is compared.
QString ByteText(quint8 value) {
    // 5 becomes "05" and 0xab becomes "AB".
    return QStringLiteral("%1").arg(uint{value}, 2, 16, QLatin1Char('0')).toUpper();
}

int IcoOf(const QDomElement& entry) {
    if (entry.isNull()) {
        return -1;
    }
    bool ok = false;
    // An empty or non-numeric ico text fails toInt, so it reads as -1, the same as a missing
    // entry.
    const int ico = ChildText(entry, IcoTag).toInt(&ok);
    return ok ? ico : -1;
}

int NumberOf(const QDomElement& entry, const char* kind) {
    if (entry.isNull()) {
        // Unlike the icon lookups, a missing entry here raises an error instead of returning -1.
        throw EProfileIndexError(std::string("No ") + kind + " entry at this position.");
    }
    // The number text is read as hexadecimal: "A5" gives 165.
    return ChildText(entry, NumberTag).toInt(nullptr, 16);
}

void ListChildren(const QDomElement& parent, const QString& tag, QStringList& list) {
    list.clear();
    ForEachChild(parent, tag, [&](const QDomElement& child) {
        // A line reads, for example, "0xA5: 4BS Telegram".
        list.append(QStringLiteral("0x%1: %2")
                        .arg(ChildText(child, NumberTag), ChildText(child, TitleTag)));
    });
}

QDomElement AppendTextChild(QDomElement parent, const QString& name, const QString& text) {
    // Nodes are created by the parent's own document so they can be appended to it.
    QDomDocument document = parent.ownerDocument();
    QDomElement child = document.createElement(name);
    child.appendChild(document.createTextNode(text));
    parent.appendChild(child);
    return child;
}

QDomElement AppendEntry(QDomElement parent, const QString& tag, const QString& number,
                        const QString& title) {
    QDomElement entry = parent.ownerDocument().createElement(tag);
    AppendTextChild(entry, NumberTag, number);
    AppendTextChild(entry, TitleTag, title);
    parent.appendChild(entry);
    return entry;
}

}  // namespace

TSupportedProfiles::TSupportedProfiles() : TSupportedProfiles(true) {}

// With false, m_document stays a null document, so every lookup gives null or -1 until a root is
// created.
TSupportedProfiles::TSupportedProfiles(bool buildFromResource) {
    if (buildFromResource) {
        TSupportedProfiles::Build();
    }
}

TSupportedProfiles::~TSupportedProfiles() = default;

void TSupportedProfiles::Build() {
    const QByteArray text =
        LoadResourceText(QStringLiteral("SupportedProfilesRx_xml"), QStringLiteral("text"));
    QString error;
    int line = 0;
    int column = 0;
    // On failure the parser's message, line and column go into the exception text.
    if (!m_document.setContent(text, &error, &line, &column)) {
        throw EResourceError(QStringLiteral("The Rx profile catalogue is not valid XML: %1 "
                                            "(line %2, column %3).")
                                 .arg(error)
                                 .arg(line)
                                 .arg(column)
                                 .toStdString());
    }
}

void TSupportedProfiles::CreateRoot(const QString& rootName) {
    // Assigning a fresh document drops any earlier content.
    m_document = QDomDocument();
    m_document.appendChild(m_document.createElement(rootName));
}

QDomElement TSupportedProfiles::AddRorg(const QString& number, const QString& title) {
    // Appends to the root element, so CreateRoot must have run first; otherwise there is no root
    // to append to.
    return AppendEntry(m_document.documentElement(), RorgTag, number, title);
}

QDomElement TSupportedProfiles::AddFunc(QDomElement rorg, const QString& number,
                                        const QString& title) {
    return AppendEntry(rorg, FuncTag, number, title);
}

QDomElement TSupportedProfiles::AddType(QDomElement func, int ico, const QString& title,
                                        const QString& number) {
    QDomElement type = AppendEntry(func, TypeTag, number, title);
    // The ico child follows number and title; AddRorg and AddFunc write no ico.
    AppendTextChild(type, IcoTag, QString::number(ico));
    return type;
}

void TSupportedProfiles::ListRorgs(QStringList& list) {
    ListChildren(m_document.documentElement(), RorgTag, list);
}

void TSupportedProfiles::ListFuncs(int rorgIndex, QStringList& list) {
    // An index that names no RORG stores a null element, so a following ListTypes finds nothing
    // either.
    m_currentRorg = RorgAt(rorgIndex);
    // The old FUNC belongs to the previous RORG, so it is forgotten.
    m_currentFunc = QDomElement();
    ListChildren(m_currentRorg, FuncTag, list);
}

void TSupportedProfiles::ListTypes(int funcIndex, QStringList& list) {
    // Relies on m_currentRorg from the latest ListFuncs; before any such call it is null and the
    // list stays empty.
    m_currentFunc = NthChild(m_currentRorg, FuncTag, funcIndex);
    ListChildren(m_currentFunc, TypeTag, list);
}

int TSupportedProfiles::RorgNumber(int rorgIndex) const {
    return NumberOf(RorgAt(rorgIndex), "RORG");
}

int TSupportedProfiles::FuncNumber(int rorgIndex, int funcIndex) const {
    return NumberOf(FuncAt(rorgIndex, funcIndex), "FUNC");
}

int TSupportedProfiles::TypeNumber(int rorgIndex, int funcIndex, int typeIndex) const {
    return NumberOf(TypeAt(rorgIndex, funcIndex, typeIndex), "TYPE");
}

int TSupportedProfiles::RorgIndex(quint8 rorg) const {
    return PositionOfNumber(m_document.documentElement(), RorgTag, ByteText(rorg));
}

int TSupportedProfiles::FuncIndex(quint8 rorg, quint8 func) const {
    // For a RORG not in the catalogue, RorgIndex gives -1 and RorgAt gives null, so the result is
    // -1.
    return PositionOfNumber(RorgAt(RorgIndex(rorg)), FuncTag, ByteText(func));
}

int TSupportedProfiles::TypeIndex(quint8 rorg, quint8 func, quint8 type) const {
    // FuncIndex repeats the RORG lookup; if either lookup fails, the FUNC entry is null and the
    // result is -1.
    const QDomElement funcEntry = FuncAt(RorgIndex(rorg), FuncIndex(rorg, func));
    return PositionOfNumber(funcEntry, TypeTag, ByteText(type));
}

int TSupportedProfiles::TypeIco(int rorgIndex, int funcIndex, int typeIndex) const {
    return IcoOf(TypeAt(rorgIndex, funcIndex, typeIndex));
}

int TSupportedProfiles::RorgIco(int rorgIndex) const { return IcoOf(RorgAt(rorgIndex)); }

int TSupportedProfiles::IcoOfRorg(const QString& rorgNumber) const {
    // Looks up by number text, not by position, so the text must be exactly two upper-case
    // hexadecimal digits.
    return IcoOf(ChildWithNumber(m_document.documentElement(), RorgTag, rorgNumber));
}

int TSupportedProfiles::IcoOfProfile(const QString& rorg, const QString& func,
                                     const QString& type) const {
    // Each step searches within the result of the one before; a null parent makes every later step
    // null and the icon -1.
    const QDomElement rorgEntry = ChildWithNumber(m_document.documentElement(), RorgTag, rorg);
    const QDomElement funcEntry = ChildWithNumber(rorgEntry, FuncTag, func);
    return IcoOf(ChildWithNumber(funcEntry, TypeTag, type));
}

const QDomDocument& TSupportedProfiles::Document() const { return m_document; }

QDomElement TSupportedProfiles::RorgAt(int rorgIndex) const {
    return NthChild(m_document.documentElement(), RorgTag, rorgIndex);
}

QDomElement TSupportedProfiles::FuncAt(int rorgIndex, int funcIndex) const {
    return NthChild(RorgAt(rorgIndex), FuncTag, funcIndex);
}

QDomElement TSupportedProfiles::TypeAt(int rorgIndex, int funcIndex, int typeIndex) const {
    return NthChild(FuncAt(rorgIndex, funcIndex), TypeTag, typeIndex);
}

TSupportedProfiles& SupportedProfilesRx() {
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe; if construction throws, the next call tries again.
    static TSupportedProfiles catalogue;
    return catalogue;
}

TSupportedProfilesTx& SupportedProfilesTx() {
    static TSupportedProfilesTx catalogue;
    return catalogue;
}

std::vector<ProfileEntry> TypeEntries(const TSupportedProfiles& catalogue) {
    std::vector<ProfileEntry> entries;
    const QDomElement root = catalogue.Document().documentElement();
    ForEachChild(root, RorgTag, [&](const QDomElement& rorg) {
        ForEachChild(rorg, FuncTag, [&](const QDomElement& func) {
            ForEachChild(func, TypeTag, [&](const QDomElement& type) {
                // One entry per TYPE, with the parent numbers and titles copied into each; a
                // number text that is not hexadecimal reads as 0.
                entries.push_back({NumberByte(rorg), NumberByte(func), NumberByte(type),
                                   ChildText(rorg, TitleTag), ChildText(func, TitleTag),
                                   ChildText(type, TitleTag), IcoOf(type)});
            });
        });
    });
    return entries;
}
