#include "BenchData.h"

#include "core/IMCode.h"
#include "data/AccountSets.h"
#include "data/SchemaBuilder.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <numeric>

using namespace cl;

namespace clbench {

namespace {

const QStringList kBrands = {"得力", "晨光", "齐心",   "公牛",   "美的",
                             "格力", "欧普", "飞利浦", "史丹利", "世达"};
const QStringList kGoods = {"螺丝刀", "签字笔", "文件夹", "插线板", "电风扇", "空调遥控器", "吸顶灯",
                            "扳手",   "卷尺",   "订书机", "胶带",   "美工刀", "计算器",     "笔记本"};
const QStringList kSpecs = {"M6x30", "0.5mm", "A4", "3米", "5米", "大号", "小号", "16寸", "220V", "10只装"};
const QStringList kUnits = {"个", "支", "盒", "台", "把", "卷", "包", "件"};
const QStringList kColors = {"红", "黄", "蓝", "黑", "白", "银"};

QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

int pick(std::mt19937& rng, int n) {
    return int(rng() % unsigned(n));
}

} // namespace

BenchAccountSet::BenchAccountSet(const QString& name) : m_name(name) {
    const ProgramDir program(m_dir.path());
    try {
        ensureDataFiles(program);
        AccountSetCatalogue cat;
        cat.openLocal(program);
        const Outcome o = cat.create(program, name, {});
        if (!o.ok()) {
            m_error = o.text;
            return;
        }
    } catch (const db::DbError& e) {
        m_error = e.message();
        return;
    }
    m_dm = std::make_unique<Tdm>(program);
    const ConnectOutcome co = m_dm->connect(sysset::DbTypeLocal, name, {});
    if (!co.ok()) {
        m_error = co.message;
        return;
    }
    m_dm->userName = QStringLiteral("性能");
    setDm(m_dm.get());
    m_ok = true;
}

BenchAccountSet::~BenchAccountSet() {
    if (m_dm && hasDm() && &cl::dm() == m_dm.get()) setDm(nullptr);
    m_dm.reset();
}

QString BenchAccountSet::file() const {
    return ProgramDir(m_dir.path()).accountSetFile(m_name);
}

BenchCatalogue makeCatalogue(Tdm& dm, int products, int warehouses, unsigned seed) {
    std::mt19937 rng(seed);
    BenchCatalogue cat;
    QVector<QVector<QVariant>> rows;
    const QString stamp = QStringLiteral("2024-03-15 09:00:00");
    for (int i = 0; i < products; ++i) {
        BenchProduct p;
        p.code = QStringLiteral("S%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        p.name = kBrands[pick(rng, kBrands.size())] + kGoods[pick(rng, kGoods.size())] +
                 QString::number(pick(rng, 100));
        p.kg = kSpecs[pick(rng, kSpecs.size())];
        p.dw = kUnits[pick(rng, kUnits.size())];
        p.sn = QStringLiteral("69%1").arg(10000000 + i);
        p.pinPai = kBrands[pick(rng, kBrands.size())];
        p.color = kColors[pick(rng, kColors.size())];
        p.inPrice = Decimal::fromRaw(qint64(pick(rng, 2000000) + 100));
        p.outPrice = p.inPrice + Decimal::fromRaw(qint64(pick(rng, 500000)));
        rows.append({p.code, p.name, p.kg, p.dw, p.color, p.sn, p.pinPai, dec(p.inPrice), dec(p.outPrice),
                     true, imCodeOf(p.name), stamp, stamp, QStringLiteral("管理员")});
        cat.products.append(p);
    }
    for (int i = 0; i < warehouses; ++i)
        cat.warehouses << QStringLiteral("仓库%1").arg(i + 1);

    db::Transaction tr(dm.conn());
    db::Query q(dm.conn(), tr);
    q.prepare(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPCOLOR, SPSN, SPPINPAI, SPINPRICE, SPOUTPRICE, "
        "SPSTATE, IMCODE, INPUTDATE, LASTDATE, OPERMAN) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, "
        ":p9, :p10, :p11, :p12, :p13, :p14)");
    q.execBatch(rows);
    QVector<QVector<QVariant>> ck;
    for (const QString& w : cat.warehouses)
        ck.append({w, true, stamp, stamp, QStringLiteral("管理员")});
    db::Query c(dm.conn(), tr);
    c.prepare(
        "INSERT INTO ZLCKINFO (CKNAME, CKSTATE, INPUTDATE, LASTDATE, OPERMAN) VALUES (:p1, :p2, :p3, :p4, "
        ":p5)");
    c.execBatch(ck);
    tr.commit();
    return cat;
}

bills::Bill makeBill(const BenchCatalogue& cat, BillKind kind, int lines, std::mt19937& rng) {
    bills::Bill b;
    b.kind = kind;
    const QString ck = cat.warehouses[pick(rng, cat.warehouses.size())];
    b.header.insert("DDATE", QDate(2024, 3, 15));
    b.header.insert("BILLMAN", QStringLiteral("王五"));
    b.header.insert("BILLNOTE", QStringLiteral("性能测试单据"));
    if (kind == BillKind::Transfer) {
        QString in = cat.warehouses[pick(rng, cat.warehouses.size())];
        if (in == ck) in = cat.warehouses[(cat.warehouses.indexOf(ck) + 1) % cat.warehouses.size()];
        b.header.insert("OUTCK", ck);
        b.header.insert("INCK", in);
    } else {
        b.header.insert("CKNAME", ck);
    }
    // Distinct products: a partial shuffle of the catalogue's indices.
    QVector<int> idx(cat.products.size());
    std::iota(idx.begin(), idx.end(), 0);
    lines = std::min(lines, int(idx.size()));
    for (int i = 0; i < lines; ++i)
        std::swap(idx[i], idx[i + pick(rng, idx.size() - i)]);
    Decimal total, qtyTotal;
    for (int i = 0; i < lines; ++i) {
        const BenchProduct& p = cat.products[idx[i]];
        bills::BillLine l;
        l.sh = i + 1;
        l.spCode = p.code;
        l.spName = p.name;
        l.spKg = p.kg;
        l.spDw = p.dw;
        l.spSn = p.sn;
        l.spPinPai = p.pinPai;
        l.spColor = p.color;
        l.spQty = Decimal::fromInt(pick(rng, 20) + 1);
        if (kind == BillKind::StockTake) {
            const Decimal book = Decimal::fromInt(pick(rng, 50));
            l.spQty = Decimal::fromInt(pick(rng, 7) - 3);
            l.extra.insert("SPSYSQTY", dec(book));
            l.extra.insert("SPPDQTY", dec(book + l.spQty));
        } else {
            l.spPrice = kind == BillKind::Outbound ? p.outPrice : p.inPrice;
            l.jk = Decimal::fromInt(1);
            l.jkPrice = l.spPrice;
            l.spMoney = l.spQty * l.jkPrice;
            l.spInPrice = p.inPrice;
            l.spInMoney = l.spQty * p.inPrice;
            total += l.spMoney;
        }
        qtyTotal += l.spQty;
        b.lines.append(l);
    }
    if (kind == BillKind::Outbound || kind == BillKind::Inbound) {
        b.header.insert("CUSCODE", QStringLiteral("K001"));
        b.header.insert("CUSNAME", QStringLiteral("往来单位一"));
        b.header.insert("SHTYPE",
                        kind == BillKind::Inbound ? QStringLiteral("采购入库") : QStringLiteral("销售出库"));
        b.header.insert("BILLMONEY", dec(total));
        b.header.insert("BILLQTY", dec(qtyTotal));
        b.header.insert("YHMONEY", dec(Decimal()));
        b.header.insert("YSMONEY", dec(total));
        b.header.insert("GETEDMONEY", dec(total));
    } else if (kind == BillKind::Transfer) {
        b.header.insert("BILLMONEY", dec(total));
        b.header.insert("BILLQTY", dec(qtyTotal));
    }
    return b;
}

QStringList insertBills(db::Connection& conn, const BenchCatalogue& cat, BillKind kind, int count, int lines,
                        bool audited, std::mt19937& rng, const QDate& day) {
    const bills::BillTables t = bills::tablesOf(kind);
    const QString prefix = t.prefix + day.toString(QStringLiteral("yyyyMMdd")) + '-';
    // Continue after the day's highest number already stored.
    const QString max =
        db::Query::scalar(conn, "SELECT MAX(BILLCODE) FROM " + t.header + " WHERE BILLCODE LIKE :p",
                          {{"p", prefix + '%'}})
            .toString();
    int serial = max.isEmpty() ? 0 : max.mid(prefix.size()).toInt();

    QVector<QVector<QVariant>> headers, lineRows;
    QStringList codes;
    const QString stamp = QStringLiteral("2024-03-15 09:00:00");
    for (int n = 0; n < count; ++n) {
        const bills::Bill b = makeBill(cat, kind, lines, rng);
        const QString code = prefix + QStringLiteral("%1").arg(++serial, 5, 10, QLatin1Char('0'));
        codes << code;
        QVector<QVariant> h{code,
                            day,
                            QStringLiteral("王五"),
                            audited,
                            stamp,
                            QStringLiteral("性能"),
                            audited ? QStringLiteral("性能") : QString("")};
        if (kind == BillKind::Transfer)
            h << b.header.value("OUTCK") << b.header.value("INCK");
        else
            h << b.header.value("CKNAME");
        if (kind == BillKind::Outbound || kind == BillKind::Inbound)
            h << t.billType << b.header.value("CUSCODE") << b.header.value("CUSNAME")
              << b.header.value("BILLMONEY") << b.header.value("YSMONEY") << b.header.value("GETEDMONEY");
        headers.append(h);
        for (const bills::BillLine& l : b.lines) {
            QVector<QVariant> r{code,   l.sh,   l.spCode,   l.spName,  l.spKg,
                                l.spDw, l.spSn, l.spPinPai, l.spColor, dec(l.spQty)};
            if (kind == BillKind::StockTake)
                r << l.extra.value("SPSYSQTY") << l.extra.value("SPPDQTY");
            else
                r << dec(l.spPrice) << dec(l.spMoney);
            if (kind == BillKind::Outbound || kind == BillKind::Inbound)
                r << dec(l.jk) << dec(l.jkPrice) << dec(l.spInPrice) << dec(l.spInMoney);
            lineRows.append(r);
        }
    }

    QStringList hcols{"BILLCODE", "DDATE", "BILLMAN", "ISSH", "INPUTDATE", "OPERMAN", "SHMAN"};
    if (kind == BillKind::Transfer)
        hcols << "OUTCK"
              << "INCK";
    else
        hcols << "CKNAME";
    if (kind == BillKind::Outbound || kind == BillKind::Inbound)
        hcols << "BILLTYPE"
              << "CUSCODE"
              << "CUSNAME"
              << "BILLMONEY"
              << "YSMONEY"
              << "GETEDMONEY";
    QStringList hmarks;
    for (int i = 0; i < hcols.size(); ++i)
        hmarks << QStringLiteral(":p%1").arg(i + 1);
    const QString hsql =
        "INSERT INTO " + t.header + " (" + hcols.join(", ") + ") VALUES (" + hmarks.join(", ") + ")";
    QString lsql = "INSERT INTO " + t.lines +
                   " (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                   "SPQTY";
    QString marks = ":p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10";
    if (kind == BillKind::StockTake) {
        lsql += ", SPSYSQTY, SPPDQTY";
        marks += ", :p11, :p12";
    } else {
        lsql += ", SPPRICE, SPMONEY";
        marks += ", :p11, :p12";
    }
    if (kind == BillKind::Outbound || kind == BillKind::Inbound) {
        lsql += ", JK, JKPRICE, SPINPRICE, SPINMONEY";
        marks += ", :p13, :p14, :p15, :p16";
    }
    lsql += ") VALUES (" + marks + ")";

    db::Transaction tr(conn);
    db::Query h(conn, tr);
    h.prepare(hsql);
    h.execBatch(headers);
    db::Query l(conn, tr);
    l.prepare(lsql);
    l.execBatch(lineRows);
    tr.commit();
    return codes;
}

double bestMs(int runs, const std::function<void()>& work) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace clbench
