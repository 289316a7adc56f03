/*
 * Turns report texts into literal pieces and parsed expression trees, and evaluates them against
 * the report data. CompiledText::compile cuts the text at its bracketed expressions, splits each
 * at its last "|" into expression and format, and parses the expression with a recursive-descent
 * Parser into ExprNode trees, noting any use of the page count. evaluate walks each tree with an
 * Evaluator over the ReportData and its own copy of the EvalState, then formats each result with
 * FormatValue. Parse and evaluation errors travel as EvalError, and DecimalError is turned into
 * it, so both callers catch one type and report its message.
 */
#include "report/ReportExpression.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "core/NumberText.h"

#include <QDate>
#include <QDateTime>
#include <QVector>
#include <optional>

namespace cl::report {

namespace {

// Thrown by the parser and the evaluator and caught only in compile and evaluate, where its
// message becomes the error text.
struct EvalError {
    QString message;
};

enum class NodeKind { Constant, Field, Variable, Call, Binary, Negate };

} // namespace

// Which members matter depends on kind; args holds two operands for Binary, one for Negate and the
// arguments of a Call.
struct ExprNode {
    NodeKind kind = NodeKind::Constant;
    QVariant value;      // Constant
    bool master = false; // Field: 主表 or 从表
    QString name;        // Field, Variable, Call
    QChar op;            // Binary
    QVector<QSharedPointer<ExprNode>> args;
    // The cache is mutable so const evaluation can fill it, and columnOf records the row set it
    // was found in, so evaluating against another RowSet looks the column up again.
    mutable int column = -2; // Field: cached column index (-2: not looked up yet)
    mutable const RowSet* columnOf = nullptr;
};

namespace {

using Node = QSharedPointer<ExprNode>;

// Digits are allowed, but primary checks for a number first, so a token that starts with a digit
// is never a name; letterhood covers CJK, so 主表 and 从表 read as names.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    // The whole text must be consumed; leftover text is reported with up to ten characters from
    // where parsing stopped.
    Node parseAll(bool* usesPageCount) {
        Node n = expr();
        skip();
        if (m_pos < m_text.size()) fail(QStringLiteral("“%1”处有多余的内容").arg(m_text.mid(m_pos, 10)));
        *usesPageCount = m_usesPageCount;
        return n;
    }

private:
    [[noreturn]] void fail(const QString& message) { throw EvalError{message}; }
    void skip() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool eat(QChar c) {
        skip();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    Node make(NodeKind kind) {
        Node n(new ExprNode);
        n->kind = kind;
        return n;
    }
    // Precedence by layers: expr takes + and -, term takes * and /, unary the minus sign, primary
    // the rest; each loop builds left-associative nodes, so "1-2-3" becomes ((1-2)-3).
    Node expr() {
        // Nesting is bounded so that a damaged template cannot exhaust the stack.
        if (++m_depth > 100) fail(QStringLiteral("表达式嵌套过深"));
        Node left = term();
        for (;;) {
            skip();
            if (m_pos < m_text.size() &&
                (m_text[m_pos] == QLatin1Char('+') || m_text[m_pos] == QLatin1Char('-'))) {
                Node n = make(NodeKind::Binary);
                n->op = m_text[m_pos++];
                n->args = {left, term()};
                left = n;
            } else {
                --m_depth;
                return left;
            }
        }
    }
    Node term() {
        Node left = unary();
        for (;;) {
            skip();
            if (m_pos < m_text.size() &&
                (m_text[m_pos] == QLatin1Char('*') || m_text[m_pos] == QLatin1Char('/'))) {
                Node n = make(NodeKind::Binary);
                n->op = m_text[m_pos++];
                n->args = {left, unary()};
                left = n;
            } else {
                return left;
            }
        }
    }
    Node unary() {
        // Recursive, so "--1" is a negation of a negation.
        if (eat(QLatin1Char('-'))) {
            if (++m_depth > 100) fail(QStringLiteral("表达式嵌套过深"));
            Node n = make(NodeKind::Negate);
            n->args = {unary()};
            --m_depth;
            return n;
        }
        return primary();
    }
    QString name() {
        skip();
        int start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }
    Node primary() {
        skip();
        if (m_pos >= m_text.size()) fail(QStringLiteral("表达式不完整"));
        QChar c = m_text[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            Node n = expr();
            if (!eat(QLatin1Char(')'))) fail(QStringLiteral("缺少“)”"));
            return n;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // No escapes: the text runs to the next quote of the same kind, so the other kind may
            // appear inside.
            int end = m_text.indexOf(c, m_pos + 1);
            if (end < 0) fail(QStringLiteral("文字常量缺少结束引号"));
            Node n = make(NodeKind::Constant);
            n->value = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return n;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            int start = m_pos;
            // Digits and points are collected as one run and the whole run goes to Decimal::parse;
            // a run it rejects is an error, not trailing text.
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            auto d = Decimal::parse(m_text.mid(start, m_pos - start));
            if (!d) fail(QStringLiteral("数字“%1”不正确").arg(m_text.mid(start, m_pos - start)));
            Node n = make(NodeKind::Constant);
            n->value = QVariant::fromValue(*d);
            return n;
        }
        QString id = name();
        if (id.isEmpty()) fail(QStringLiteral("“%1”处不是合法的表达式").arg(m_text.mid(m_pos, 10)));
        // A name followed by "." is a field; the dataset must be 主表 or 从表 exactly, or master or
        // detail in any case.
        if (eat(QLatin1Char('.'))) {
            const QString lower = id.toLower();
            Node n = make(NodeKind::Field);
            if (id == QStringLiteral("主表") || lower == QLatin1String("master"))
                n->master = true;
            else if (id == QStringLiteral("从表") || lower == QLatin1String("detail"))
                n->master = false;
            else
                fail(QStringLiteral("没有名为“%1”的数据集（可用：主表、从表）").arg(id));
            n->name = name();
            if (n->name.isEmpty()) fail(QStringLiteral("“%1.”后缺少字段名").arg(id));
            return n;
        }
        // A name followed by "(" is a call; the name is lowercased so lookup and evaluation ignore
        // case, and only the four listed functions are accepted.
        if (eat(QLatin1Char('('))) {
            Node n = make(NodeKind::Call);
            n->name = id.toLower();
            static const QStringList known = {QStringLiteral("smalltobig"), QStringLiteral("getdepotname"),
                                              QStringLiteral("sum"), QStringLiteral("count")};
            if (!known.contains(n->name)) fail(QStringLiteral("未知的函数“%1”").arg(id));
            if (!eat(QLatin1Char(')'))) {
                do {
                    n->args.append(expr());
                } while (eat(QLatin1Char(',')));
                if (!eat(QLatin1Char(')'))) fail(QStringLiteral("函数“%1”缺少“)”").arg(id));
            }
            // COUNT takes no argument and the others exactly one, so "SUM()" and "COUNT(1)" both
            // fail here.
            const int want = n->name == QLatin1String("count") ? 0 : 1;
            if (n->args.size() != want) fail(QStringLiteral("函数“%1”需要%2个参数").arg(id).arg(want));
            return n;
        }
        // Any other name is a variable; whether it exists is only checked at evaluation.
        Node n = make(NodeKind::Variable);
        n->name = id;
        const QString lower = id.toLower();
        if (lower == QLatin1String("pagecount") || lower == QLatin1String("totalpages"))
            m_usesPageCount = true;
        return n;
    }

    // Held by reference, so the text must outlive the parser; compile keeps it in a local that
    // does.
    const QString& m_text;
    int m_pos = 0;
    int m_depth = 0;
    bool m_usesPageCount = false;
};

// Decimal and the integer types only; a floating value counts as a number only where its text
// parses.
bool isNumber(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Decimal>()) return true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The decimal a value holds; text must be a number; null is zero.
Decimal toDecimal(const QVariant& v) {
    if (v.isNull()) return Decimal();
    try {
        return Decimal::fromVariant(v);
    } catch (const DecimalError&) {
        throw EvalError{QStringLiteral("“%1”不是数字").arg(v.toString())};
    }
}

class Evaluator {
public:
    // The state is copied because SUM moves detailRow while it iterates.
    Evaluator(const ReportData& data, const EvalState& state) : m_data(data), m_state(state) {}

    QVariant eval(const ExprNode& n) {
        switch (n.kind) {
        case NodeKind::Constant:
            return n.value;
        case NodeKind::Field:
            return field(n);
        case NodeKind::Variable:
            return variable(n.name);
        case NodeKind::Negate:
            return QVariant::fromValue(arith([&] { return -toDecimal(eval(*n.args[0])); }));
        case NodeKind::Binary:
            return binary(n);
        case NodeKind::Call:
            return call(n);
        }
        return {};
    }

private:
    // Turns a DecimalError from the arithmetic into an EvalError carrying its message.
    template <class F> Decimal arith(F f) {
        try {
            return f();
        } catch (const DecimalError& e) {
            throw EvalError{e.message()};
        }
    }
    int rowCount() const { return m_data.detail.rowCount(); }
    QVariant field(const ExprNode& n) {
        const RowSet& set = n.master ? m_data.master : m_data.detail;
        if (n.column == -2 || n.columnOf != &set) {
            n.column = set.indexOf(n.name);
            n.columnOf = &set;
        }
        // A missing column is an error even when the row set has no rows.
        if (n.column < 0)
            throw EvalError{QStringLiteral("%1没有字段“%2”")
                                .arg(n.master ? QStringLiteral("主表") : QStringLiteral("从表"), n.name)};
        int row = n.master ? m_data.masterRow : m_state.detailRow;
        // Past the end the detail row is clamped to the last one, so after the detail band fields
        // read the last row; with no rows the row becomes -1 and the next line gives null.
        if (!n.master && row >= set.rowCount()) row = set.rowCount() - 1;
        if (row < 0 || row >= set.rowCount()) return {};
        const auto& r = set.rows[row];
        // A row shorter than the columns gives null for the missing cells.
        return n.column < r.size() ? r[n.column] : QVariant();
    }
    QVariant variable(const QString& name) {
        const QString lower = name.toLower();
        // Built-ins are checked before the caller's variables, so a caller variable named Page,
        // PageCount, TotalPages or Line is never reached; Date is the exception and yields to one.
        if (lower == QLatin1String("page")) return QVariant::fromValue(Decimal::fromInt(m_state.page));
        if (lower == QLatin1String("pagecount") || lower == QLatin1String("totalpages"))
            return QVariant::fromValue(Decimal::fromInt(m_state.pageCount));
        if (lower == QLatin1String("line"))
            return QVariant::fromValue(
                Decimal::fromInt(qMin(m_state.detailRow, qMax(0, rowCount() - 1)) + 1));
        for (auto it = m_data.variables.constBegin(); it != m_data.variables.constEnd(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
        if (lower == QLatin1String("date")) return QDate::currentDate();
        throw EvalError{QStringLiteral("未知的变量“%1”").arg(name)};
    }
    QVariant binary(const ExprNode& n) {
        const QVariant a = eval(*n.args[0]);
        const QVariant b = eval(*n.args[1]);
        // Both sides are evaluated first; "+" joins texts when either side is not numeric, or when
        // both are strings even if numeric: '1'+'2' gives "12", 'a'+1 gives "a1", and null+'x'
        // gives "x".
        if (n.op == QLatin1Char('+')) {
            auto numeric = [](const QVariant& v) {
                return v.isNull() || isNumber(v) || Decimal::parse(v.toString()).has_value();
            };
            if (!numeric(a) || !numeric(b) ||
                (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString))
                return FormatValue(a, {}) + FormatValue(b, {});
        }
        // Here any text must parse as a number, so 'a'-1 is an error rather than a join.
        const Decimal x = toDecimal(a), y = toDecimal(b);
        return QVariant::fromValue(arith([&] {
            switch (n.op.unicode()) {
            case '+':
                return x + y;
            case '-':
                return x - y;
            case '*':
                return x * y;
            default:
                if (y.isZero()) throw EvalError{QStringLiteral("除数为零")};
                return x / y;
            }
        }));
    }
    QVariant call(const ExprNode& n) {
        if (n.name == QLatin1String("smalltobig"))
            return AmountInCapitals(arith([&] { return toDecimal(eval(*n.args[0])).rounded(m_data.places.amount); }));
        if (n.name == QLatin1String("getdepotname")) {
            const Decimal id = toDecimal(eval(*n.args[0]));
            // The id is cut to whole units; without a lookup the result is an empty text.
            return m_data.depotName ? m_data.depotName(id.truncatedUnits()) : QString();
        }
        const int first = qMax(0, m_state.rangeFirst);
        // rangeLast -1 means the last row, and a later one is clamped: rangeFirst 2 and rangeLast
        // 4 over 3 rows cover row 2 only, so COUNT gives 1; with no rows last is -1, COUNT gives 0
        // and SUM 0.
        const int last = m_state.rangeLast < 0 ? rowCount() - 1 : qMin(m_state.rangeLast, rowCount() - 1);
        if (n.name == QLatin1String("count"))
            return QVariant::fromValue(Decimal::fromInt(qMax(0, last - first + 1)));
        // sum
        Decimal total;
        const int saved = m_state.detailRow;
        for (int r = first; r <= last; ++r) {
            // Each detail field inside the argument then reads row r; an error ends the whole
            // evaluation, so the row needs restoring only on success.
            m_state.detailRow = r;
            const QVariant v = eval(*n.args[0]);
            total = arith([&] { return total + toDecimal(v); });
        }
        m_state.detailRow = saved;
        return QVariant::fromValue(total);
    }

    const ReportData& m_data;
    EvalState m_state;
};

// "#,##0.00" style pattern applied to an exact decimal.
bool formatNumber(Decimal value, const QString& format, QString* out) {
    static const QString patternChars = QStringLiteral("0#,.");
    int start = -1, end = -1;
    // The pattern is the first run that starts at a 0 or # and goes on over 0 # , . characters;
    // with "¥#,##0.00元" the prefix is "¥", the pattern "#,##0.00" and the suffix "元".
    for (int i = 0; i < format.size(); ++i) {
        if (patternChars.contains(format[i]) &&
            (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#') || start >= 0)) {
            if (start < 0) start = i;
            end = i + 1;
        } else if (start >= 0) {
            break;
        }
    }
    if (start < 0) return false;
    const QString prefix = format.left(start), suffix = format.mid(end);
    const QString pattern = format.mid(start, end - start);
    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    // A second point, or a comma after the point, makes the pattern unusable.
    if (fracPart.contains(QLatin1Char('.')) || fracPart.contains(QLatin1Char(','))) return false;
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int places = fracPart.size();
    const int minPlaces = fracPart.count(QLatin1Char('0'));
    // At most Decimal::Places digits carry value; further pattern places are filled with zeros.
    const int carried = qMin(places, Decimal::Places);
    Decimal rounded;
    try {
        rounded = value.rounded(carried);
    } catch (const DecimalError&) {
        return false;
    }
    QString digits = rounded.toString(carried);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) digits.remove(0, 1);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString frac = digits.section(QLatin1Char('.'), 1);
    while (frac.size() < places)
        frac.append(QLatin1Char('0'));
    // Trailing zeros drop down to the count of "0" places: with "0.0#", frac "50" becomes "5" and
    // "00" becomes "0".
    while (frac.size() > minPlaces && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    const int minInt = intPart.count(QLatin1Char('0'));
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        // Commas go every three digits from the right, whatever their place in the pattern:
        // "1234567" becomes "1,234,567".
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    *out = (negative ? QStringLiteral("-") : QString()) + prefix + whole +
           (frac.isEmpty() ? QString() : QStringLiteral(".") + frac) + suffix;
    return true;
}

// The kind a named display format stands for.
std::optional<NumberKind> namedNumberFormat(const QString& format) {
    if (format == QStringLiteral("数量")) return NumberKind::Quantity;
    if (format == QStringLiteral("单价")) return NumberKind::Price;
    if (format == QStringLiteral("金额")) return NumberKind::Amount;
    return std::nullopt;
}

} // namespace

QString FormatValue(const QVariant& value, const QString& format, const NumberPlaces& places, bool* ok) {
    // Set before the null check, so a null value counts as fitting any format and prints as "".
    if (ok) *ok = true;
    const bool isDec = value.metaType() == QMetaType::fromType<Decimal>();
    QString plain;
    if (value.isNull()) return {};
    if (isDec)
        plain = numberText(value.value<Decimal>(), NumberKind::Plain, 0);
    else if (value.typeId() == QMetaType::QDate)
        plain = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    else if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        plain = dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                         : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    } else if (value.typeId() == QMetaType::Bool)
        plain = value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    else
        plain = value.toString();
    // Order of cases: no format gives the plain text, then dates (or ISO date text) take the
    // pattern as a Qt date-time format, then numbers take a named or digit pattern, else the plain
    // text with *ok false.
    if (format.isEmpty()) return plain;

    // Dates (or text holding an ISO date) take a date-time pattern.
    QDateTime when;
    if (value.typeId() == QMetaType::QDate)
        when = value.toDate().startOfDay();
    else if (value.typeId() == QMetaType::QDateTime)
        when = value.toDateTime();
    else if (value.typeId() == QMetaType::QString && !isDec) {
        const QString s = value.toString().trimmed();
        when = QDateTime::fromString(s, Qt::ISODate);
        if (!when.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid()) when = d.startOfDay();
        }
    }
    if (when.isValid()) return when.toString(format);

    std::optional<Decimal> number;
    if (isDec || isNumber(value)) {
        try {
            number = Decimal::fromVariant(value);
        } catch (const DecimalError&) {
        }
    } else if (value.typeId() == QMetaType::QString) {
        // Trimmed before parsing, so " 12.5 " with "0.00" gives "12.50".
        number = Decimal::parse(value.toString().trimmed());
    }
    const std::optional<NumberKind> named = namedNumberFormat(format);
    if (number && named) return numberText(*number, *named, places);
    QString out;
    if (number && !named && formatNumber(*number, format, &out)) return out;
    if (ok) *ok = false;
    return plain;
}

CompiledText CompiledText::compile(const QString& text) {
    CompiledText c;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        // "[[" gives a literal "["; a lone "]" outside an expression stays literal.
        if (ch == QLatin1Char('[') && i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal.append(ch);
            i += 2;
            continue;
        }
        if (ch != QLatin1Char('[')) {
            literal.append(ch);
            ++i;
            continue;
        }
        // An expression runs to the matching "]" outside quotes.
        int j = i + 1;
        QChar quote;
        int depth = 0;
        // Quotes hide brackets, and nested brackets are counted, so the expression ends at the "]"
        // that matches its "[".
        for (; j < text.size(); ++j) {
            const QChar cj = text[j];
            if (!quote.isNull()) {
                if (cj == quote) quote = QChar();
            } else if (cj == QLatin1Char('\'') || cj == QLatin1Char('"')) {
                quote = cj;
            } else if (cj == QLatin1Char('[')) {
                ++depth;
            } else if (cj == QLatin1Char(']')) {
                if (depth == 0) break;
                --depth;
            }
        }
        if (j >= text.size()) {
            // The error quotes up to twenty characters from the unclosed "[".
            c.m_error = QStringLiteral("“%1”缺少结束的“]”").arg(text.mid(i, 20));
            return c;
        }
        QString inner = text.mid(i + 1, j - i - 1);
        // The format is after the last "|" outside quotes.
        QString format;
        {
            QChar q;
            int bar = -1;
            // The last "|" outside quotes wins, so in [从表.A+"|"|0.00] the format is "0.00".
            for (int k = 0; k < inner.size(); ++k) {
                if (!q.isNull()) {
                    if (inner[k] == q) q = QChar();
                } else if (inner[k] == QLatin1Char('\'') || inner[k] == QLatin1Char('"')) {
                    q = inner[k];
                } else if (inner[k] == QLatin1Char('|')) {
                    bar = k;
                }
            }
            if (bar >= 0) {
                format = inner.mid(bar + 1).trimmed();
                inner = inner.left(bar);
            }
        }
        // Pending literal text is flushed first, so parts keep their order in the text.
        if (!literal.isEmpty()) {
            c.m_parts.append({literal, {}, {}});
            literal.clear();
        }
        try {
            Parser p(inner);
            bool pc = false;
            Part part;
            part.expr = p.parseAll(&pc);
            part.format = format;
            c.m_usesPageCount = c.m_usesPageCount || pc;
            c.m_parts.append(part);
        } catch (const EvalError& e) {
            c.m_error = QStringLiteral("表达式“[%1]”有误：%2").arg(inner, e.message);
            // Parts are cleared so a failed text evaluates to nothing but its error; an empty "[]"
            // fails here as an incomplete expression.
            c.m_parts.clear();
            return c;
        }
        i = j + 1;
    }
    if (!literal.isEmpty()) c.m_parts.append({literal, {}, {}});
    return c;
}

QString CompiledText::evaluate(const ReportData& data, const EvalState& state, QString* error) const {
    if (!ok()) {
        if (error) *error = m_error;
        return {};
    }
    // A text that is a single literal is returned without building an evaluator.
    if (m_parts.size() == 1 && !m_parts[0].expr) return m_parts[0].literal;
    QString out;
    try {
        // One evaluator serves all parts; the column caches live on the shared nodes, so they last
        // across calls and copies of this CompiledText.
        Evaluator ev(data, state);
        for (const Part& p : m_parts) {
            if (!p.expr) {
                out += p.literal;
                continue;
            }
            // FormatValue's fit flag is not asked for, so a format that does not fit prints the
            // plain text.
            out += FormatValue(ev.eval(*p.expr), p.format, data.places);
        }
    } catch (const EvalError& e) {
        // Any failing part discards the whole output rather than a partial text.
        if (error) *error = e.message;
        return {};
    }
    return out;
}

QString EvaluateText(const QString& text, const ReportData& data, const EvalState& state, QString* error) {
    // Compiled anew on each call; a syntax error reaches the caller through evaluate's !ok() path,
    // with the compile message.
    const CompiledText c = CompiledText::compile(text);
    return c.evaluate(data, state, error);
}

} // namespace cl::report
