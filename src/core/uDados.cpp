/*
 * Holds the program's shared state: the data module `dm`, the connection, query and catalogue-list
 * globals, and three comma-separated keyword lists. Tdm reaches the local settings file through
 * dbVexaAdmin. It reads and writes it through tbConfigs, which is filtered to one group at a time,
 * so SelecionaGrupoConfig must select a group before LeConfig or GravaConfig look up a name in it.
 * The constructor only builds objects and placeholder pictures, and DataModuleCreate must run
 * before anything uses Conexao, ProcessadorScript, qrMetadados or qrAuxiliar. PictureList keeps
 * either a ready picture or a maker that draws one on each request.
 */
#include "uDados.h"

#include "core/Icons.h"
#include "core/LanguageTexts.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlHighlighter.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

std::unique_ptr<Tdm> dm;

QString TipoBanco;
QString TipoConexao;
QString VersaoDoServidor;
QString ListaColacoes;
QString ColacaoConexao;
QString ConjCaracConexao;
qint32 RegistroBancoAtual = 0;
QString ListaTabelas;
QString ListaVisoes;
QString ListaFuncoes;
QString ListaProcedimentos;
QString ListaGatilhos;
QString ListaEventos;
QString ListaCampos;
std::unique_ptr<Connection> ConexaoAuxiliar;
// Null until DataModuleCreate creates it; shownDatabase and renewLostSession check for null before
// using it.
std::unique_ptr<Connection> Conexao;
// qrMetadados and qrAuxiliar are created read-only in DataModuleCreate.
std::unique_ptr<Query> qrMetadados;
std::unique_ptr<ScriptProcessor> ProcessadorScript;
std::unique_ptr<Query> qrAuxiliar;
qint32 TotalRegs = 0;
QString PastaUsuario;
bool Conectado = false;

// Upper-case words joined by commas with no spaces, so splitting at commas yields one word per
// entry.
const QString PalavrasChaveMySQL = QStringLiteral(
    "ACTION,AFTER,AGAINST,AGGREGATE,ALL,ALTER,ANALYZE,AND,AS,ASC,AUTO_INCREMENT,"
    "AVG_ROW_LENGTH,BACKUP,BEGIN,BENCHMARK,BETWEEN,BOOL,BOTH,BY,CASCADE,CHANGE,CHARACTER,"
    "CHECK,CHECKSUM,COLUMN,COLUMNS,COMMENT,COMMIT,CONSTRAINT,CREATE,CROSS,DATA,DATABASES,"
    "DEC,DEFAULT,DELAYED,DELAY_KEY_WRITE,DELETE,DESC,DESCRIBE,DISTINCT,DISTINCTROW,DROP,"
    "ELSE,ENCLOSED,END,ESCAPE,ESCAPED,EXISTS,EXPLAIN,FIELDS,FILE,FIRST,FLOAT4,FLOAT8,"
    "FLUSH,FOR,FOREIGN,FROM,FULL,FULLTEXT,FUNCTION,GLOBAL,GRANT,GRANTS,GROUP,HAVING,HEAP,"
    "HIGH_PRIORITY,HOSTS,IDENTIFIED,IGNORE,INDEX,INFILE,INNER,INT1,INT2,INT3,INT4,INT8,"
    "INTO,IS,ISAM,JOIN,KEY,KEYS,KILL,LEADING,LIKE,LIMIT,LINES,LOAD,LOCAL,LOCK,LOGS,LONG,"
    "LOW_PRIORITY,MATCH,MAX_ROWS,MIDDLEINT,MIN_ROWS,MODIFY,MYISAM,NATURAL,NO,NOT,NULL,"
    "OPTIMIZE,OPTION,OPTIONALLY,ON,OPEN,OR,ORDER,OUTER,OUTFILE,PACK_KEYS,PARTIAL,"
    "PRECISION,PRIMARY,PRIVILEGES,PROCEDURE,PROCESS,PROCESSLIST,READ,REFERENCES,REGEXP,"
    "RELOAD,RENAME,REPAIR,RESTRICT,RESTORE,RETURNS,REVOKE,RLIKE,ROLLBACK,ROW,ROWS,SELECT,"
    "SHOW,SHUTDOWN,SONAME,SQL_BIG_RESULT,SQL_BIG_SELECTS,SQL_BIG_TABLES,SQL_LOG_OFF,"
    "SQL_LOG_UPDATE,SQL_LOW_PRIORITY_UPDATES,SQL_SELECT_LIMIT,SQL_SMALL_RESULT,"
    "SQL_WARNINGS,STARTING,STATUS,STRAIGHT_JOIN,TABLE,TABLES,TEMPORARY,TERMINATED,THEN,"
    "TO,TRAILING,TRANSACTION,TYPE,UNIQUE,UNLOCK,UNSIGNED,UPDATE,USAGE,USE,USING,VALUES,"
    "VARIABLES,VARYING,WHERE,WITH,WRITE,ZEROFILL,COLLATE,ENGINE,CHARSET,SEPARATOR,"
    "ALGORITHM,UNDEFINED,DEFINER,SQL,SECURITY,INVOKER,VIEW,OUT,READS,DETERMINISTIC,"
    "DECLARE,RETURN,TRUE,FALSE,LEAVE,TRIGGER,EACH,BEFORE,NEW,OLD,EVENT,SCHEDULE,EVERY,"
    "COMPLETION,PRESERVE,ENABLE,DO");

const QString TiposDadosMySQL = QStringLiteral(
    "INT,VARCHAR,CHAR,TEXT,DATE,TIME,DOUBLE,BOOLEAN,TINYINT,BLOB,SMALLINT,MEDIUMINT,"
    "BIGINT,DECIMAL,FLOAT,REAL,BIT,SERIAL,DATETIME,TIMESTAMP,YEAR,TINYTEXT,MEDIUMTEXT,"
    "LONGTEXT,BINARY,VARBINARY,TINYBLOB,MEDIUMBLOB,LONGBLOB,ENUM,SET,GEOMETRY,POINT,"
    "LINESTRING,POLYGON,MULTIPOINT,MULTILINESTRING,MULTIPOLYGON,GEOMETRYCOLLECTION");

const QString FuncoesMySQL = QStringLiteral(
    "ABS,ACOS,ASCII,ADD,ADDDATE,ASIN,ATAN,ATAN2,AVG,BIN,BIT_AND,BIT_COUNT,BIT_OR,CASE,"
    "CHARACTER_LENGTH,CEILING,CONNECTION_ID,CHAR_LENGTH,COALESCE,CONCAT,CONV,COS,COT,"
    "COUNT,CURDATE,CURRENT_DATE,CURRENT_TIME,CURRENT_TIMESTAMP,CURTIME,DATABASE,DATE_ADD,"
    "DATE_FORMAT,DATE_SUB,DAY,DAYNAME,DAYOFMONTH,DAYOFWEEK,DAYOFYEAR,DAY_HOUR,DAY_MINUTE,"
    "DAY_SECOND,DECODE,DEGREES,ELT,ENCODE,ENCRYPT,EXP,EXPORT_SET,FIELD,FIND_IN_SET,FLOOR,"
    "FORMAT,FROM_DAYS,FROM_UNIXTIME,GET_LOCK,GREATEST,HEX,HOUR,HOUR_MINUTE,HOUR_SECOND,"
    "IF,IFNULL,IN,INET_NTOA,INET_ATON,INSERT,INSERT_ID,INSTR,INTERVAL,ISNULL,"
    "LAST_INSERT_ID,LCASE,LEAST,LEFT,LENGTH,LOAD_FILE,LOCATE,LOG,LOG10,LOWER,LPAD,LTRIM,"
    "MAKE_SET,MASTER_POS_WAIT,MAX,MD5,MID,MIN,MINUTE,MINUTE_SECOND,MOD,MONTH,MONTHNAME,"
    "NOW,NULLIF,OCT,OCTET_LENGTH,ORD,PASSWORD,PERIOD_ADD,PERIOD_DIFF,PI,POSITION,POW,"
    "POWER,QUARTER,RADIANS,RAND,RELEASE_LOCK,REPEAT,REPLACE,REVERSE,RIGHT,ROUND,RPAD,"
    "RTRIM,SECOND,SEC_TO_TIME,SESSION_USER,SIGN,SIN,SOUNDEX,SPACE,SQRT,STD,STDDEV,STRCMP,"
    "SUBDATE,SUBSTRING,SUBSTRING_INDEX,SUM,SYSDATE,SYSTEM_USER,TAN,TIME_FORMAT,"
    "TIME_TO_SEC,TO_DAYS,TRIM,TRUNCATE,UCASE,UNIX_TIMESTAMP,UPPER,USER,VERSION,WEEK,"
    "WEEKDAY,WHEN,YEARWEEK,YEAR_MONTH,ADDTIME,AES_ENCRYPT,BIT_LENGTH,BIT_XOR,CEIL,"
    "COMPRESS,CONCAT_WS,CONVERT_TZ,CRC32,DATEDIFF,DES_DECRYPT,DES_ENCRYPT,EXTRACT,"
    "GET_FORMAT,GROUP_CONCAT,LAST_DAY,LN,LOCALTIME,LOCALTIMESTAMP,LOG2,MAKEDATE,MAKETIME,"
    "MICROSECOND,OLD_PASSWORD,QUOTE,SHA,SHA1,STR_TO_DATE,SUBTIME,TIMEDIFF,TIMESTAMPADD,"
    "TIMESTAMPDIFF,UNCOMPRESS,UNCOMPRESSED_LENGTH,UNHEX,UTC_DATE,UTC_TIME,UTC_TIMESTAMP,"
    "VARIANCE,WEEKOFYEAR,FOUND_ROWS");

namespace {

// The design pictures: what the picture lists hold until "master.db" replaces entry 0,
// and what stays when it cannot.
QPixmap plainPicture(QSize size, QColor from, QColor to)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The gradient runs along the diagonal, so a 100×50 picture has `from` at (0,0) and `to` at
    // (100,50). fillRect covers the whole rectangle, so the transparent fill above shows only
    // where the colours do.
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.fillRect(picture.rect(), fill);
    return picture;
}

QPixmap whiteLogo(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    // Integer division: a 60-pixel-high logo gets 20-pixel text, and a 16-pixel one gets 5.
    font.setPixelSize(size.height() / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Vexa Admin"));
    return picture;
}

QPixmap userIcon()
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour(0x47, 0x55, 0x69);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The head spans x 5–11 and y 1.5–7.5, centred on the 16-pixel width.
    painter.drawEllipse(QRectF(5, 1.5, 6, 6));
    QPainterPath body;
    body.moveTo(2, 15);
    // Both control points sit at y 9, so at t = 0.5 the curve reaches 0.125·15 + 0.375·9 + 0.375·9
    // + 0.125·15 = 10.5. This leaves a 3-pixel gap below the head.
    body.cubicTo(2, 9, 14, 9, 14, 15);
    body.closeSubpath();
    painter.drawPath(body);
    return icon;
}

void addDesignPictures(Tdm &module)
{
    const QColor mist(0xee, 0xf2, 0xff);
    const QColor indigo(0x4f, 0x46, 0xe5);
    const QColor teal(0x06, 0xb6, 0xd4);
    // Drawn when shown: "master.db" replaces most of them before anything shows them.
    const auto plain = [](PictureList &list, QColor from, QColor to) {
        // The size is captured when the entry is added, so the picture keeps that size. picture()
        // draws it again on every call instead of caching it.
        list.addMade([size = list.size(), from, to] { return plainPicture(size, from, to); });
    };
    plain(module.imgFundo, Qt::white, mist);
    plain(module.imgLogo, Qt::white, Qt::white);
    plain(module.imgVbanner, indigo, teal);
    plain(module.imgAbertura, Qt::white, mist);
    module.imgLogoBranco.addMade([size = module.imgLogoBranco.size()] { return whiteLogo(size); });

    // Engines in the order the status bar and the connections grid index them: MariaDB
    // and MySQL, PostgreSQL, Firebird, SQLite; then the user; the engines again, paler,
    // for the grid's other rows.
    const QColor engines[] = { QColor(0x00, 0x75, 0x8f), QColor(0x33, 0x67, 0x91),
        QColor(0xf2, 0x6b, 0x21), QColor(0x0f, 0x80, 0xcc) };
    // Indices 0–3 hold the four engine colours, 4 the user, and 5 the grey picture. Indices 6–9
    // hold the same engines 30% lighter, so engine i's paler picture is at i + 6.
    for (const QColor &engine : engines)
        module.IconesStatus.add(Icons::enginePicture(engine));
    module.IconesStatus.add(userIcon());
    module.IconesStatus.add(Icons::enginePicture(QColor(0x94, 0xa3, 0xb8)));
    for (const QColor &engine : engines)
        module.IconesStatus.add(Icons::enginePicture(engine.lighter(130)));
}

// True only for the two numeric keys, and only then is `fallback` written; for any other key it is
// left as the caller set it.
bool isNumericRegionalKey(QLatin1StringView key, int &fallback)
{
    if (key == QLatin1StringView("formato_moeda")) {
        fallback = defaultCurrencyFormat;
        return true;
    }
    if (key == QLatin1StringView("casas_decimais")) {
        fallback = defaultCurrencyDecimals;
        return true;
    }
    return false;
}

} // namespace

// Nothing is opened here: tbConfigs opens lazily in LeConfig and GravaConfig, and both queries are
// filtered so a later setFilter narrows them.
Tdm::Tdm(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));

    dbVexaAdmin = std::make_unique<LocalFileConnection>();
    // The settings file is copied from the template before it is opened; opening must
    // never create an empty one instead.
    dbVexaAdmin->setProperties({ QStringLiteral("create=false") });

    tbConfigs = std::make_unique<Query>(*dbVexaAdmin);
    tbConfigs->setObjectName(QStringLiteral("tbConfigs"));
    tbConfigs->setSql(QStringLiteral("select * from configs"));
    tbConfigs->setUpdateMode(Query::UpdateMode::Immediate);
    tbConfigs->setUpdateTable(QStringLiteral("configs"));
    tbConfigs->setFiltered(true);

    tbHosts = std::make_unique<Query>(*dbVexaAdmin);
    tbHosts->setObjectName(QStringLiteral("tbHosts"));
    tbHosts->setSql(QStringLiteral("select * from hosts order by nome, tipo"));
    tbHosts->setUpdateMode(Query::UpdateMode::Immediate);
    tbHosts->setUpdateTable(QStringLiteral("hosts"));
    tbHosts->setFiltered(true);
    // Runs on every open, so the "tipo" column is hidden again after each reopen, and only when
    // the result has that column.
    tbHosts->afterOpen = [this](Dataset &) { tbHostsAfterOpen(); };

    CharCollations = std::make_unique<MemDataset>();
    CharCollations->setObjectName(QStringLiteral("CharCollations"));
    SynSQLSyn1 = std::make_unique<SqlHighlighter>();
    SynSQLSyn1->setObjectName(QStringLiteral("SynSQLSyn1"));

    addDesignPictures(*this);
}

// The queries go before the connection they run on (members are destroyed in reverse).
Tdm::~Tdm() = default;

// Must run before any code touches the connection globals, which stay null until here.
void Tdm::DataModuleCreate()
{
    // A trailing slash is added once, so "/home/u" becomes "/home/u/" and "/home/u/" stays as it
    // is.
    PastaUsuario = CaminhoCurto(QDir::homePath());
    if (!PastaUsuario.endsWith(QLatin1Char('/')))
        PastaUsuario += QLatin1Char('/');

    Traducoes = std::make_unique<LanguageTexts>();
    installLanguageLookup();
    Conexao = std::make_unique<Connection>();
    ProcessadorScript = std::make_unique<ScriptProcessor>();
    qrMetadados = std::make_unique<Query>();
    qrMetadados->setObjectName(QStringLiteral("qrMetadados"));
    qrMetadados->setReadOnly(true);
    qrAuxiliar = std::make_unique<Query>();
    qrAuxiliar->setObjectName(QStringLiteral("qrAuxiliar"));
    qrAuxiliar->setReadOnly(true);

    // Set on the program's connection; a run through TSQLThread saves and restores this setting
    // around its own changes.
    Conexao->setIsolation(Connection::Isolation::ReadCommitted);
}

void Tdm::tbHostsAfterOpen()
{
    if (tbHosts->fieldIndex(u"tipo") >= 0)
        tbHosts->setFieldVisible(u"tipo", false);
}

bool Tdm::SelecionaGrupoConfig(const QString &grupo)
{
    try {
        // The group is quoted as an "sqlite" literal, so a quote inside the name cannot break the
        // filter expression. Any exception gives false.
        tbConfigs->setFilter(
            QStringLiteral("grupo = ") + quoteLiteral(grupo, QStringLiteral("sqlite")));
        return true;
    } catch (...) {
        return false;
    }
}

QString Tdm::LeConfig(const QString &nome, bool padrao)
{
    try {
        if (!tbConfigs->isActive())
            tbConfigs->open();
        // An unknown name, an error and an empty stored value all give an empty string, so the
        // caller cannot tell them apart.
        if (!tbConfigs->locate(u"nome", nome, true))
            return {};
        // `padrao` picks the stored default column; otherwise the current value is read.
        return tbConfigs->asString(padrao ? u"padrao" : u"atual");
    } catch (...) {
        return {};
    }
}

bool Tdm::GravaConfig(const QString &nome, const QString &valor)
{
    try {
        if (!tbConfigs->isActive())
            tbConfigs->open();
        // A name missing from the selected group counts as success with nothing written. Only the
        // "atual" column is ever changed.
        if (!tbConfigs->locate(u"nome", nome, true))
            return true;
        tbConfigs->edit();
        tbConfigs->setValue(u"atual", valor);
        tbConfigs->post();
        return true;
    } catch (...) {
        // A refused write must not stay pending in the dataset.
        try {
            tbConfigs->cancel();
        } catch (...) {
        }
        return false;
    }
}

// Leaves tbConfigs filtered to "opcoes_gerais". Keys are applied in order and the loop stops at
// the first one that fails, so the keys before it stay applied even when false is returned.
bool Tdm::applyRegionalFormats(BadNumber badNumber)
{
    try {
        if (!SelecionaGrupoConfig(QStringLiteral("opcoes_gerais")))
            return false;
        FormatSettings &formats = formatSettings();
        for (const FormatSettings::RegionalKey &key : FormatSettings::regionalKeys()) {
            const QString name = QString::fromLatin1(key.settingsKey);
            if (formats.applySetting(name, LeConfig(name, false)))
                continue;
            int fallback = 0;
            // With BadNumber::UseDefault, a stored currency format or decimal count that
            // applySetting rejects is replaced by the built-in default. Any other rejected key, or
            // any rejection without that mode, ends the loop with false.
            if (badNumber == BadNumber::UseDefault
                && isNumericRegionalKey(QLatin1StringView(key.settingsKey), fallback)
                && formats.applySetting(name, QString::number(fallback)))
                continue;
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// An index out of range gives a null pixmap. Maker entries are drawn anew on each call, so two
// calls return separate pictures.
QPixmap PictureList::picture(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QPixmap();
    const Entry &entry = m_entries.at(index);
    return entry.make ? entry.make() : entry.picture;
}

void PictureList::replace(int index, const QPixmap &picture)
{
    // Storing an empty maker makes picture() return the stored pixmap from now on.
    replaceEntry(index, { picture, {} });
}

void PictureList::replaceMade(int index, Maker make)
{
    replaceEntry(index, { QPixmap(), std::move(make) });
}

void PictureList::replaceEntry(int index, Entry entry)
{
    // An index equal to the size appends, so on a 3-entry list replace(3, …) adds a fourth entry.
    // replace(5, …) or a negative index changes nothing.
    if (index == m_entries.size())
        m_entries.append(std::move(entry));
    else if (index >= 0 && index < m_entries.size())
        m_entries[index] = std::move(entry);
}

QString shownDatabase()
{
    // Empty unless a connection exists and its engine family is "mysql".
    return Conexao && Conexao->engineFamily() == u"mysql" ? Conexao->database() : QString();
}

void reconnectKeepingDatabase(Connection &connection)
{
    // The main window's database change sets the configured database: it is the shown one.
    waitForServer(connection, [](Session &session) { session.reconnectToConfiguredDatabase(); });
}

void renewLostSession()
{
    // Does nothing when the connection is missing or still reports a live session.
    if (Conexao && Conexao->isLost())
        reconnectKeepingDatabase(*Conexao);
}

QString CaminhoCurto(const QString &path)
{
    // Returns the path unchanged.
    return path;
}

namespace {
QString &programFolderOverride()
{
    // Function-local static, empty until setProgramFolder fills it; an empty value means the
    // application's own directory.
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    QString folder = programFolderOverride();
    // setProgramFolder("") therefore falls back to the application directory again. With an
    // override such as "/opt/x", the result is "/opt/x/".
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void setProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}
