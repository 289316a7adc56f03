// Grid services of the data module on a real account set: layouts in GridDB/<name>.db, captions
// from the caption table, the settings' number formats and loading a statement into a grid (all
// rows or on demand).
#include "app/forms/base/GridSupport.h"
#include "app/forms/base/UnitBaseManagerForm.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "data/driver/FbDatabase.h"
#include "data/UnitDm.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace cl;

namespace {

const QString kSet = QStringLiteral("表格账套");
const QString kSection = QStringLiteral("DBGridParams");

QVector<GridColumn> columns(const QStringList& fields) {
    QVector<GridColumn> cols;
    for (const QString& f : fields)
        cols.append(GridColumn(f));
    return cols;
}

// An open grid with the given columns and one row.
std::unique_ptr<DataGrid> gridWith(const QStringList& fields) {
    auto grid = std::make_unique<DataGrid>();
    grid->setRowSet(columns(fields), {DataGridModel::Row(fields.size(), QStringLiteral("x"))});
    return grid;
}

struct Look {
    int position, width;
    bool visible;
    bool operator==(const Look& o) const {
        return position == o.position && width == o.width && visible == o.visible;
    }
};

QVector<Look> looks(const DataGrid& grid) {
    QVector<Look> out;
    for (int c = 0; c < grid.dataModel()->columnCount(); ++c)
        out.append({grid.visualPosition(c), grid.layoutWidth(c), grid.isColumnVisible(c)});
    return out;
}

QStringList captions(const DataGrid& grid) {
    QStringList out;
    for (int c = 0; c < grid.dataModel()->columnCount(); ++c)
        out << grid.caption(c);
    return out;
}

QString decText(const QVariant& v) {
    return v.isNull() ? QStringLiteral("null") : v.value<Decimal>().toString();
}

// A list page over the bill headers that shows the captions of one kind of bill.
class BillListPage : public TfrmBaseManager {
public:
    BillListPage(const QString& flag) {
        setObjectName(QStringLiteral("frmBillList"));
        grid = new DataGrid(this);
        setMainGrid(grid);
        setCaptionTable(QStringLiteral("BUSBILL"), flag);
    }
    DataGrid* grid;
};

} // namespace

namespace QTest {
template <> char* toString(const Look& l) {
    return qstrdup(QByteArray::number(l.position) + '/' + QByteArray::number(l.width) + '/' +
                   (l.visible ? "shown" : "hidden"));
}
} // namespace QTest

class TstGridLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;
    std::unique_ptr<cltest::ProgramFixture> fx;
    std::unique_ptr<Tdm> tdm;

    // Connects to a fresh account set; `sysSet` entries (section/key → value) are written to the
    // settings file first.
    void start(const QMap<QString, QString>& sysSet = {}) {
        fx.reset(new cltest::ProgramFixture);
        fx->addAccountSet(kSet);
        IniFile ini(fx->dir().iniFile());
        for (auto it = sysSet.begin(); it != sysSet.end(); ++it)
            QVERIFY(ini.writeString(it.key().section('/', 0, 0), it.key().section('/', 1), it.value()));
        tdm.reset(new Tdm(fx->dir()));
        const ConnectOutcome o = tdm->connect(sysset::DbTypeLocal, kSet, QString());
        QVERIFY2(o.ok(), qPrintable(o.message));
        setDm(tdm.get());
    }
    QString layoutFile(const QString& name) const {
        return fx->path() + QStringLiteral("GridDB/") + name + ".db";
    }
    void addProducts(int n) {
        db::Query q(tdm->conn());
        q.prepare(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPINPRICE, SPLOW, SPSTATE) "
                                 "VALUES (:sCode, :sName, :p1, :p2, :p3)"));
        QVector<QVariantMap> rows;
        for (int i = 1; i <= n; ++i)
            rows.append({{"sCode", QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))},
                         {"sName", QStringLiteral("商品%1").arg(i)},
                         {"p1", QVariant::fromValue(*Decimal::parse(QStringLiteral("%1.125").arg(i)))},
                         {"p2", QVariant::fromValue(Decimal::fromInt(i))},
                         {"p3", i % 2 == 0}});
        q.execBatch(rows);
    }

private Q_SLOTS:
    // Which statement columns get a sample width: the date and time types, the date-and-time text
    // columns by name, decimals and the priced or counted columns by name.
    void columnSamplesByTypeAndName() {
        struct Case {
            const char* name;
            int sqlType, scale;
            QString sample;
        };
        const QList<Case> cases = {
            {"INPUTDATE", 448, 0, DataGrid::dateTimeSample()}, // VARCHAR "yyyy-MM-dd hh:mm:ss"
            {"lastdate", 448, 0, DataGrid::dateTimeSample()},
            {"BILLTIME", 510, 0, DataGrid::dateTimeSample()}, // TIMESTAMP
            {"BILLDATE", 570, 0, DataGrid::dateSample()},
            {"T", 560, 0, DataGrid::timeSample()},
            {"ANYNUM", 580, -2, DataGrid::amountSample()}, // NUMERIC(18,2)
            {"SPINPRICE", 480, 0, DataGrid::amountSample()},
            {"SPNAME", 448, 0, QString()},
            {"ID", 496, 0, QString()},
        };
        for (const Case& c : cases) {
            db::Column col;
            col.name = QLatin1String(c.name);
            col.sqlType = c.sqlType;
            col.scale = c.scale;
            QCOMPARE(columnSampleOf(col), c.sample);
        }
    }
    void init() { prompts.reset(new ScriptedPrompter); }
    void cleanup() {
        setDm(nullptr);
        tdm.reset();
        fx.reset();
        prompts.reset();
    }

    void layoutFileNames() {
        start();
        QCOMPARE(GridLayoutFile(*tdm, "frmSXCH"), fx->path() + "GridDB/frmSXCH.db");
        QCOMPARE(GridLayoutFile(*tdm, " frmZlSp "), fx->path() + "GridDB/frmZlSp.db");
        for (const char* bad : {"", "  ", ".", "..", "../SysSet", "a/b", "a\\b", "/tmp/x"})
            QVERIFY2(GridLayoutFile(*tdm, QString::fromLatin1(bad)).isEmpty(), bad);
        auto grid = gridWith({"A"});
        QVERIFY(!SaveDBGridCol(*tdm, "../escape", grid.get()));
        QVERIFY(!QFile::exists(fx->path() + "escape.db"));
    }

    void layoutRoundTripThroughTheFile() {
        start();
        QVERIFY(!QDir(fx->path() + "GridDB").exists()); // made by the first save
        auto grid = gridWith({"SPCODE", "SPNAME", "SPQTY", "SPMONEY"});
        grid->setColumnWidth(0, 80);
        grid->setColumnWidth(1, 260);
        grid->moveColumnTo(3, 0);             // SPMONEY first
        grid->setColumnLayout(2, 140, false); // SPQTY hidden with its width
        QVERIFY(SaveDBGridCol(*tdm, "frmZlSp", grid.get()));
        const IniFile ini(layoutFile("frmZlSp"));
        QCOMPARE(ini.sections(), QStringList{kSection});
        QCOMPARE(ini.readInt(kSection, "SPMONEY.Index", -1), 0);
        QCOMPARE(ini.readInt(kSection, "SPNAME.Width", -1), 260);
        QCOMPARE(ini.readBool(kSection, "SPQTY.Visible", true), false);

        auto again = gridWith({"SPCODE", "SPNAME", "SPQTY", "SPMONEY"});
        GetDBGridCol(*tdm, "frmZlSp", again.get());
        QCOMPARE(looks(*again), looks(*grid));
        QCOMPARE(looks(*again),
                 (QVector<Look>{{1, 80, true}, {2, 260, true}, {3, 140, false}, {0, 100, true}}));
        again->setColumnVisible(2, true);
        QCOMPARE(again->columnWidth(2), 140);

        // Another page keeps its own file; a closed grid is not saved.
        auto closed = std::make_unique<DataGrid>();
        QVERIFY(!SaveDBGridCol(*tdm, "frmOther", closed.get()));
        QVERIFY(!QFile::exists(layoutFile("frmOther")));
    }

    void layoutMatchesColumnsByName() {
        start();
        // A statement that now returns the columns in another order, one gone and one new.
        auto grid = gridWith({"A", "B", "C", "D"});
        grid->setColumnWidth(0, 111);
        grid->setColumnWidth(3, 144);
        grid->moveColumnTo(3, 0); // D A B C
        grid->setColumnVisible(1, false);
        QVERIFY(SaveDBGridCol(*tdm, "frmMatch", grid.get()));
        auto other = gridWith({"D", "NEW", "A", "B"});
        other->setColumnWidth(1, 55);
        GetDBGridCol(*tdm, "frmMatch", other.get());
        // D (saved 0) A (1) B (2), then NEW; widths and visibility by name.
        QCOMPARE(looks(*other),
                 (QVector<Look>{{0, 144, true}, {3, 55, true}, {1, 111, true}, {2, 100, false}}));
        // Saving again describes the grid as it is: C is gone from the file.
        QVERIFY(SaveDBGridCol(*tdm, "frmMatch", other.get()));
        const IniFile ini(layoutFile("frmMatch"));
        QVERIFY(!ini.contains(kSection, "C.Width"));
        QVERIFY(ini.contains(kSection, "NEW.Width"));

        // The same name twice (a join) is kept apart.
        auto join = gridWith({"BILLCODE", "SH", "BILLCODE"});
        join->setColumnWidth(0, 120);
        join->setColumnVisible(2, false);
        QVERIFY(SaveDBGridCol(*tdm, "frmJoin", join.get()));
        auto join2 = gridWith({"BILLCODE", "SH", "BILLCODE"});
        GetDBGridCol(*tdm, "frmJoin", join2.get());
        QCOMPARE(looks(*join2), looks(*join));
        QVERIFY(IniFile(layoutFile("frmJoin")).contains(kSection, "BILLCODE#2.Visible"));
    }

    void damagedWidthsAreRepaired() {
        start();
        QVERIFY(QDir().mkpath(fx->path() + "GridDB"));
        IniFile ini(layoutFile("frmBad"));
        ini.beginUpdate();
        ini.writeString(kSection, "A.Width", "5000");
        ini.writeString(kSection, "B.Width", "800");
        ini.writeString(kSection, "C.Width", "0");
        ini.writeString(kSection, "D.Width", "-20");
        ini.writeString(kSection, "E.Width", "abc");
        ini.writeString(kSection, "E.Visible", "maybe");
        ini.writeString(kSection, "E.Index", "99");
        QVERIFY(ini.endUpdate());
        auto grid = gridWith({"A", "B", "C", "D", "E", "F"});
        grid->setColumnWidth(5, 900); // not in the file, too wide all the same
        grid->setColumnWidth(4, 70);
        GetDBGridCol(*tdm, "frmBad", grid.get());
        QCOMPARE(looks(*grid), (QVector<Look>{{1, 100, true},
                                              {2, 800, true},
                                              {3, 100, true},
                                              {4, 100, true},
                                              {0, 70, true},
                                              {5, 100, true}}));
    }

    void withoutAFileEveryColumnIs100() {
        start();
        auto grid = gridWith({"A", "B", "C"});
        grid->setColumnWidth(0, 300);
        grid->setColumnLayout(1, 40, false);
        grid->moveColumnTo(2, 0);
        GetDBGridCol(*tdm, "frmNone", grid.get());
        QCOMPARE(looks(*grid), (QVector<Look>{{1, 100, true}, {2, 100, false}, {0, 100, true}}));
        QVERIFY(!QFile::exists(layoutFile("frmNone")));
    }

    void captionsFormatsAndLoadingAllRows() {
        start({{"FloatSet/PriceSet", "0.000"}, {"FloatSet/CountSet", "0."}, {"SysSet/iPage", "0"}});
        addProducts(7);
        DataGrid grid;
        const int n =
            loadQuery(*tdm, &grid,
                      QStringLiteral("SELECT SPCODE, SPNAME, SPINPRICE, SPLOW, SPSTATE, "
                                     "SPINPRICE * 2 AS DOUBLED FROM ZLSPINFO WHERE SPCODE >= :sCode "
                                     "ORDER BY SPCODE"),
                      {{"sCode", "S00002"}});
        QCOMPARE(n, 6);
        QCOMPARE(grid.dataModel()->rowCount(), 6);
        QVERIFY(!grid.dataModel()->canFetchMore({}));
        QCOMPARE(grid.fieldName(5), QString("DOUBLED"));
        QCOMPARE(grid.dataModel()->displayText(0, 2), QString("2.125")); // price format
        QCOMPARE(grid.dataModel()->displayText(0, 3), QString("2"));     // quantity format
        QCOMPARE(grid.dataModel()->displayText(0, 4), QString("是"));
        QCOMPARE(grid.dataModel()->displayText(0, 5), QString("4.25")); // plain decimal

        applyFieldCaptions(*tdm, &grid, {"zlspinfo", {}, false, {}});
        QCOMPARE(grid.caption(0), QStringLiteral("商品编码"));
        QCOMPARE(grid.caption(1), QStringLiteral("商品名称"));
        QCOMPARE(grid.caption(5), QString("DOUBLED"));
        grid.DBGridEhSum(grid.caption(3));
        QCOMPARE(grid.footerText(3), QString("27")); // 2 + ... + 7

        // A refresh with the same columns keeps the captions; a failing statement leaves the grid.
        QCOMPARE(
            loadQuery(*tdm, &grid, QStringLiteral("SELECT SPCODE, SPNAME, SPINPRICE, SPLOW, SPSTATE, SPINPRICE * 2 "
                                            "AS DOUBLED FROM ZLSPINFO ORDER BY SPCODE")),
            7);
        QCOMPARE(grid.caption(1), QStringLiteral("商品名称"));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 loadQuery(*tdm, &grid, QStringLiteral("SELECT NOSUCH FROM ZLSPINFO")));
        QCOMPARE(grid.dataModel()->rowCount(), 7);
    }

    void loadingOnDemand() {
        start({{"SysSet/iPage", "1"}, {"SysSet/PageCount", "3"}});
        QVERIFY(tdm->fetchOnDemand());
        addProducts(10);
        DataGrid grid;
        const QString sql = QStringLiteral("SELECT SPCODE, SPLOW FROM ZLSPINFO ORDER BY SPCODE");
        QCOMPARE(loadQuery(*tdm, &grid, sql), 3);
        DataGridModel& m = *grid.dataModel();
        QCOMPARE(m.rowCount(), 3);
        QVERIFY(m.canFetchMore({}));
        m.fetchMore({});
        QCOMPARE(m.rowCount(), 6);
        QCOMPARE(m.value(5, "SPCODE").toString(), QString("S00006"));
        // Sorting reads the rest (and closes the cursor); the last batch may come short.
        grid.sortByColumn(1, Qt::DescendingOrder);
        QCOMPARE(m.rowCount(), 10);
        QVERIFY(!m.canFetchMore({}));
        QCOMPARE(m.value(0, "SPCODE").toString(), QString("S00010"));

        // Exactly one page: nothing left to fetch.
        QCOMPARE(
            loadQuery(*tdm, &grid, QStringLiteral("SELECT FIRST 3 SPCODE, SPLOW FROM ZLSPINFO ORDER BY SPCODE")),
            3);
        if (m.canFetchMore({})) m.fetchMore({});
        QCOMPARE(m.rowCount(), 3);
        QVERIFY(!m.canFetchMore({}));

        // A grid left with an open cursor does not keep the connection from other work.
        QCOMPARE(loadQuery(*tdm, &grid, sql), 3);
        db::Query q(tdm->conn());
        QCOMPARE(q.exec(QStringLiteral("UPDATE ZLSPINFO SET SPNAME='改' WHERE SPCODE='S00009'")), 1);
        grid.findText(QStringLiteral("S00010")); // finding reads the rest as well
        QCOMPARE(grid.currentRow(), 9);
    }

    // One table serves several kinds of bill, each with its own captions: a page that names its
    // kind shows that kind's captions (from the template's SYSFIELDINFO rows), not whichever row
    // of the table came last.
    void captionsByTableAndFlag() {
        start();
        const struct {
            const char* flag;
            QStringList expected;
        } cases[] = {
            {"SXCH", {"发货仓库", "应收金额", "已收金额", "运输费用"}},
            {"CKJH", {"收货仓库", "应付金额", "已付金额", "物流费用"}},
            {"KCPD", {"仓库名称", "YSMONEY", "GETEDMONEY", "WLMONEY"}},
        };
        const db::Select bills(QStringLiteral("CKNAME, YSMONEY, GETEDMONEY, WLMONEY"),
                               QStringLiteral("BUSBILL"));
        for (const auto& c : cases) {
            DataGrid grid;
            loadQuery(*tdm, &grid, bills);
            applyFieldCaptions(*tdm, &grid,
                               captionFilterFor(QStringLiteral("busbill"), QString::fromLatin1(c.flag)));
            QCOMPARE(captions(grid), c.expected);

            BillListPage page(QString::fromLatin1(c.flag));
            page.OpenGridQuery(page.grid, bills);
            QCOMPARE(captions(*page.grid), c.expected);
            page.StartPage();
            QCOMPARE(captions(*page.grid), c.expected);
        }
        // A page without a flag reads the table's captions as the column settings store them.
        QCOMPARE(captionFilterFor(QStringLiteral(" ZLSPINFO "), QString()).flagSet, false);
    }

    // Read on demand in batches smaller than the result, the footers already show the totals of
    // every row the query selects, before any further row is read; and they stay so.
    void footerTotalsWhileReadingOnDemand() {
        start({{"SysSet/iPage", "1"}, {"SysSet/PageCount", "40"}});
        {
            db::Query q(tdm->conn());
            q.prepare(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPLOW, SPHI, CLASSID) "
                                     "VALUES (:sCode, :sName, :nLow, :nHi, :iClass)"));
            QVector<QVariantMap> rows;
            for (int i = 1; i <= 250; ++i)
                rows.append({{"sCode", QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))},
                             {"sName", QStringLiteral("商品%1").arg(i)},
                             {"nLow", QVariant::fromValue(*Decimal::parse(
                                          QStringLiteral("%1.%2").arg(i).arg(i, 4, 10, QLatin1Char('0'))))},
                             {"nHi", QVariant::fromValue(Decimal::fromInt(1))},
                             {"iClass", i % 5}});
            q.execBatch(rows);
        }
        // SPLOW of row i is i + i/10000: over all 250 rows 31375 + 3.1375.
        DataGrid grid;
        QCOMPARE(loadQuery(*tdm, &grid, db::Select(QStringLiteral("SPCODE, SPNAME, SPLOW, CLASSID"),
                                             QStringLiteral("ZLSPINFO"))
                                      .orderBy(QStringLiteral("SPCODE"))),
                 40);
        DataGridModel& m = *grid.dataModel();
        m.setFooter(0, FooterKind::Count);
        m.setFooter(1, FooterKind::Sum); // text: nothing to sum, and no harm to the others
        m.setFooter(2, FooterKind::Sum);
        m.setFooter(3, FooterKind::Sum);
        QCOMPARE(m.rowCount(), 40);
        QCOMPARE(m.footerValue(0).toLongLong(), 250LL);
        QVERIFY(m.footerValue(1).isNull());
        QCOMPARE(decText(m.footerValue(2)), QString("31378.1375"));
        QCOMPARE(m.footerValue(3).toLongLong(), 500LL); // 50 rows of each class 0..4
        QCOMPARE(m.rowCount(), 40);
        QVERIFY(m.canFetchMore({}));
        m.fetchMore({});
        QCOMPARE(m.rowCount(), 80);
        QCOMPARE(decText(m.footerValue(2)), QString("31378.1375"));
        m.fetchAll();
        QCOMPARE(m.rowCount(), 250);
        QCOMPARE(m.footerValue(0).toLongLong(), 250LL);
        QCOMPARE(decText(m.footerValue(2)), QString("31378.1375"));

        // A condition with its value, from the query object: rows 11..250 of class 1.
        QCOMPARE(loadQuery(*tdm, &grid, db::Select(QStringLiteral("SPCODE, SPNAME, SPLOW, CLASSID"),
                                             QStringLiteral("ZLSPINFO"))
                                      .where(QStringLiteral("SPCODE > :sFrom"), {{"sFrom", "S00010"}})
                                      .where(QStringLiteral("CLASSID = 1"))
                                      .orderBy(QStringLiteral("SPCODE"))),
                 40);
        QCOMPARE(m.rowCount(), 40);
        QCOMPARE(m.footerValue(0).toLongLong(), 48LL);
        // i = 11, 16, ..., 246: 48 rows, sum 6168, plus 6168/10000.
        QCOMPARE(decText(m.footerValue(2)), QString("6168.6168"));

        // A statement taken as written is nested whole: its FIRST and order hold.
        QCOMPARE(loadQuery(*tdm, &grid,
                           QStringLiteral("SELECT FIRST 100 SPCODE, SPNAME, SPLOW, CLASSID FROM ZLSPINFO "
                                          "WHERE SPCODE >= :sFrom ORDER BY SPCODE DESC"),
                           {{"sFrom", "S00100"}}),
                 40);
        QCOMPARE(m.footerValue(0).toLongLong(), 100LL);
        // i = 151..250: 20050 + 2.0050.
        QCOMPARE(decText(m.footerValue(2)), QString("20052.0050"));
    }
};

QTEST_MAIN(TstGridLayout)
#include "tst_gridlayout.moc"
