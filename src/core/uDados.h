#pragma once

// The data module and the process-wide state beside it. Every window and helper reads and
// writes these globals; their owners and lifetimes are fixed here:
// - `dm` is created by the splash window's timer and freed after the main window;
// - `Conexao`, `ProcessadorScript`, `qrMetadados`, `qrAuxiliar` (and `Traducoes`, declared
//   in LanguageTexts.h) are created by Tdm::DataModuleCreate and freed by the main window's
//   destruction; `Conexao` alone is replaced by a fresh one on every disconnect.
//
// The component classes are only declared here, to keep this header light: include
// platform/db/Connection.h, Query.h, MemDataset.h or ScriptProcessor.h where you use them.

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class Connection;
class LocalFileConnection;
class Query;
class MemDataset;
class ScriptProcessor;
class LanguageTexts;
class SqlHighlighter;

// A list of pictures of one size, standing in for an image list of the designer: entry 0
// of the branding lists is replaced at start-up by a picture from "master.db".
//
// An entry holds its picture, or the way to make it when it is asked for: a large picture
// that only a window opened later shows (the opening picture, the dialogs' banner) costs its
// full size in memory for the whole session when held drawn.
class PictureList
{
public:
    using Maker = std::function<QPixmap()>;

    explicit PictureList(QSize size)
        : m_size(size)
    {
    }

    QSize size() const { return m_size; }
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // A null pixmap when the index is out of range; an entry made when asked for is made
    // afresh on every call.
    QPixmap picture(int index) const;

    void add(const QPixmap &picture) { m_entries.append({ picture, {} }); }
    void addMade(Maker make) { m_entries.append({ QPixmap(), std::move(make) }); }
    // Replaces the picture at index in place (appends when index == count()); the other
    // pictures stay.
    void replace(int index, const QPixmap &picture);
    void replaceMade(int index, Maker make);
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        QPixmap picture;
        Maker make; // set when the picture is made on demand
    };
    void replaceEntry(int index, Entry entry);

    QSize m_size;
    QList<Entry> m_entries;
};

// The data module: the settings database with its two tables, the picture lists and the
// shared in-memory collation list.
class Tdm : public QObject
{
    Q_OBJECT

public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // Creation handler: sets PastaUsuario and creates the shared server objects.
    void DataModuleCreate();
    // Hides the column "tipo" of tbHosts from the grids bound to it.
    void tbHostsAfterOpen();

    // Settings store over tbConfigs (table "configs"). None of the three ever throws.
    // Filters tbConfigs to one group; false when that failed.
    bool SelecionaGrupoConfig(const QString &grupo);
    // "atual" (or "padrao" when padrao is true) of the key of the selected group, matched
    // without regard to case; empty when the key has no row or on any failure.
    QString LeConfig(const QString &nome, bool padrao);
    // Writes "atual" of the key at once. A key without a row is not written and still
    // counts as success; false only when the write failed.
    bool GravaConfig(const QString &nome, const QString &valor);

    // What to do with a "formato_moeda" or "casas_decimais" that is not a whole number.
    enum class BadNumber {
        Fail, // stop there (the language switch reports it)
        UseDefault, // apply the template's default for that key and go on (start-up)
    };
    // Reads the thirteen regional keys of "opcoes_gerais" in their fixed order and applies
    // each to the process-wide format settings at once. Returns false at the first value
    // that could not be applied (the ones before it stay applied). Never throws.
    bool applyRegionalFormats(BadNumber badNumber);

    // Components.
    std::unique_ptr<LocalFileConnection> dbVexaAdmin; // the settings file
    std::unique_ptr<Query> tbConfigs; // every row of "configs", filtered by group
    std::unique_ptr<Query> tbHosts; // every row of "hosts" by "nome", "tipo"
    std::unique_ptr<MemDataset> CharCollations;
    // The highlighting settings every SQL editor shares (dialect, table names).
    std::unique_ptr<SqlHighlighter> SynSQLSyn1;

    PictureList IconesStatus { QSize(16, 16) };
    PictureList imgFundo { QSize(743, 120) };
    PictureList imgLogoBranco { QSize(202, 84) };
    PictureList imgLogo { QSize(225, 109) };
    PictureList imgVbanner { QSize(160, 340) };
    PictureList imgAbertura { QSize(560, 400) };
};

// The defaults the settings template carries for the two numeric regional keys.
inline constexpr int defaultCurrencyFormat = 0;
inline constexpr int defaultCurrencyDecimals = 2;

extern std::unique_ptr<Tdm> dm;

extern QString TipoBanco; // "mysql", "postgresql", "firebird", "sqlite" or empty
inline const QString mysqlFamily = QStringLiteral("mysql"); // TipoBanco of MariaDB and MySQL
extern QString TipoConexao; // the saved connection-type label
extern QString VersaoDoServidor; // "version_comment" + " - " + "version"
extern QString ListaColacoes; // collation names joined by commas, no quotes
extern QString ColacaoConexao; // the session's collation, "none" when empty
extern QString ConjCaracConexao; // the session's character set, "none" when empty
extern qint32 RegistroBancoAtual;

// Names of one kind in the current database, each in double quotes (a quote inside doubled),
// joined by commas: written by appendToNameList, read by splitNameList (core/TextUtils).
extern QString ListaTabelas;
extern QString ListaVisoes;
extern QString ListaFuncoes;
extern QString ListaProcedimentos;
extern QString ListaGatilhos;
extern QString ListaEventos;
extern QString ListaCampos; // the selected table's column names, same form

extern std::unique_ptr<Connection> ConexaoAuxiliar; // created and freed around each use
extern std::unique_ptr<Connection> Conexao; // the one administered server
extern std::unique_ptr<Query> qrMetadados; // read-only, catalogue readers
extern std::unique_ptr<ScriptProcessor> ProcessadorScript;
extern std::unique_ptr<Query> qrAuxiliar; // read-only, counts, version, session variables
extern qint32 TotalRegs;

// The database the main window shows as current, to qualify the names of the objects of its
// lists with: a script page's USE moves the shared session, never this. Empty where a
// connection is to one database only (every engine family but "mysql") and without a
// connection.
QString shownDatabase();

// A new session for the shared connection, on the database the main window shows, wherever a
// script page's USE had moved the old one. A session the server ended stays lost (not closed)
// when the new one cannot be opened, so the user can try again.
void reconnectKeepingDatabase(Connection &connection);
// Before an action the user starts that needs the server: a session the server ended is
// renewed on the shown database (nothing of the action has run on it yet). Throws what the
// reconnect throws.
void renewLostSession();

// The user's profile folder with a trailing "/"; the settings folder lives in it.
extern QString PastaUsuario;
// Whether the main window holds a connected session.
extern bool Conectado;

extern const QString PalavrasChaveMySQL;
extern const QString TiposDadosMySQL;
extern const QString FuncoesMySQL;

// The short form of a path. Linux paths have no short form: the path comes back unchanged.
QString CaminhoCurto(const QString &path);

// The folder the program finds its resources in ("linguagens", "master.db",
// "vexaadmin.db", …), with a trailing "/". It is the executable's folder unless set.
QString programFolder();
// Points the program at another resource folder (tests run start-up against a copy).
// An empty path returns to the executable's folder.
void setProgramFolder(const QString &folder);
