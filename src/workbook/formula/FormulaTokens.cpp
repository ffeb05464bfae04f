#include "workbook/formula/FormulaTokens.h"

#include "workbook/formula/FunctionTable.h"
#include "workbook/formula/TokenBytes.h"
#include "workbook/model/CellValue.h"

#include <QStringList>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

// Operand tokens carry their class in bits 0x60. Reference class passes the cells themselves to a
// function, while value class asks for the value they hold; emitNode picks one from the context of
// the operand.
constexpr quint8 kReferenceClass = 0x20;
constexpr quint8 kValueClass = 0x40;

using bytes::appendDouble;
using bytes::appendU16;
using bytes::doubleAt;
using bytes::putU16;
using bytes::u16At;

// The size of the token at `i`, or -1 when the token is unknown or runs past the end.
qsizetype tokenSize(const QByteArray& t, qsizetype i) {
    // The caller must pass an `i` inside the array, because the id byte is read before any length
    // check.
    const auto id = static_cast<quint8>(t[i]);
    const qsizetype left = t.size() - i;
    qsizetype size = -1;
    switch (ptg::base(id)) {
    case ptg::Exp:
    case 0x02: // ptgTbl
        size = 5;
        break;
    case ptg::Str:
        // The character count and the width flag are read from the next two bytes, so they must be
        // present before the size can be worked out. Four wide characters give 3 + 4 * 2 = 11
        // bytes, four narrow ones 7.
        if (left < 3) return -1;
        size = 3 + static_cast<quint8>(t[i + 1]) * ((static_cast<quint8>(t[i + 2]) & 1) ? 2 : 1);
        break;
    case ptg::Attr:
        if (left < 4) return -1;
        size = 4;
        // A CHOOSE jump table follows the four fixed bytes and holds one more entry than its
        // count, two bytes each: a count of 3 gives 4 + 2 * 4 = 12.
        if (static_cast<quint8>(t[i + 1]) & ptg::AttrChoose) size += 2 * (u16At(t, i + 2) + 1);
        break;
    case ptg::Err:
    case ptg::Bool:
        size = 2;
        break;
    case ptg::Int:
        size = 3;
        break;
    case ptg::Num:
        size = 9;
        break;
    case 0x20: // ptgArray: 7 reserved bytes here, the values follow the token stream
        size = 8;
        break;
    case ptg::Func:
        size = 3;
        break;
    case ptg::FuncVar:
        size = 4;
        break;
    case ptg::Name:
    case ptg::Ref:
    case ptg::RefErr:
    case ptg::RefN:
        size = 5;
        break;
    case ptg::Area:
    case ptg::AreaErr:
    case ptg::AreaN:
        size = 9;
        break;
    case 0x26: // ptgMemArea
    case 0x27: // ptgMemErr
    case 0x28: // ptgMemNoMem
        size = 7;
        break;
    case 0x29: // ptgMemFunc
        size = 3;
        break;
    case ptg::NameX:
    case ptg::Ref3d:
    case ptg::RefErr3d:
        size = 7;
        break;
    case ptg::Area3d:
    case ptg::AreaErr3d:
        size = 11;
        break;
    default:
        // Operators and the missing argument consist of the id byte alone. Any other id keeps -1
        // and stops the walk, since the start of the next token could not be found.
        if (id >= ptg::Add && id <= ptg::MissArg) size = 1;
        break;
    }
    // Callers rely on this check: once a size is returned, every byte of the token lies inside the
    // array and its fields can be read at fixed offsets.
    return size > 0 && size <= left ? size : -1;
}

// ------------------------------------------------------------------------------------------------
// Compiler: text -> syntax tree -> tokens.

struct ParseError {
    // Message without the common prefix; Parser throws it and compileFormula turns it into an
    // Error, so the exception does not leave this unit.
    QString message;
};

// One corner of a reference. Row and column are zero-based sheet positions even when relative; the
// flags only record whether the part shifts when the formula is copied.
struct RefPart {
    int row = 0;
    int col = 0;
    bool rowRelative = true;
    bool colRelative = true;
};

// Syntax tree node that owns its children by value in `args`: one for Unary, Percent and Paren,
// two for Binary, and one per argument for Function. The other fields have meaning only for the
// types that set them; a Ref uses just `first`.
struct Node {
    enum class Type {
        Number,
        String,
        Boolean,
        Error,
        Ref,
        Area,
        Missing,
        Unary,
        Binary,
        Percent,
        Paren,
        Function
    };
    // The default matters: the parser adds a plain Node{} for an omitted argument and expects it
    // to be Missing.
    Type type = Type::Missing;
    double number = 0;
    QString text;
    quint8 code = 0; // operator token, error code or boolean
    RefPart first;
    RefPart last;
    // Points at the entry returned by functionByName and is not owned by the node; emitNode
    // dereferences it unchecked, so a Function node must have it set.
    const FunctionInfo* function = nullptr;
    std::vector<Node> args;
};

// Recursive descent parser with one method per precedence level, loosest first: comparison,
// concat, additive, term, power, unary, primary. Each level calls the next tighter one for its
// operands. It keeps a view of the text, which must outlive it, and the position is not rewound,
// so one object parses one formula.
class Parser {
public:
    Parser(QStringView text, CellRef at, FormulaNotation notation) : s_(text), at_(at), notation_(notation) {}

    Node parse() {
        skipSpaces();
        // The leading equals sign is optional, so "=A1" and "A1" compile alike.
        if (pos_ < s_.size() && s_[pos_] == u'=') ++pos_;
        skipSpaces();
        if (pos_ >= s_.size()) throw ParseError{u"пустая формула"_s};
        Node n = comparison();
        skipSpaces();
        // comparison() stops at the first thing it cannot continue with, so leftover text has to
        // be rejected here. "1 2" would otherwise compile as 1; it fails at position 3.
        if (pos_ < s_.size()) fail(u"лишний знак «%1»"_s.arg(s_[pos_]));
        return n;
    }

private:
    [[noreturn]] void fail(const QString& what) {
        // The reported position counts from 1, as a user would count characters.
        throw ParseError{what + u" (позиция "_s + QString::number(pos_ + 1) + u')'};
    }
    void skipSpaces() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    // Leading spaces are consumed even when the token does not match, so a failed call may still
    // move `pos_` forward.
    bool eat(QStringView token) {
        skipSpaces();
        if (s_.mid(pos_).startsWith(token)) {
            pos_ += token.size();
            return true;
        }
        return false;
    }
    static Node binary(quint8 op, Node a, Node b) {
        Node n;
        n.type = Node::Type::Binary;
        n.code = op;
        n.args.push_back(std::move(a));
        n.args.push_back(std::move(b));
        return n;
    }

    Node comparison() {
        Node left = concat();
        for (;;) {
            quint8 op = 0;
            // Two-character operators are tried before their first characters. With "<" tested
            // first, "A1<=2" would leave "=2" behind as the right operand and fail.
            if (eat(u"<="))
                op = ptg::Le;
            else if (eat(u">="))
                op = ptg::Ge;
            else if (eat(u"<>"))
                op = ptg::Ne;
            else if (eat(u"<"))
                op = ptg::Lt;
            else if (eat(u">"))
                op = ptg::Gt;
            else if (eat(u"="))
                op = ptg::Eq;
            else
                return left;
            // Folding into `left` makes operators of one level group from the left: 8-3-2 becomes
            // (8-3)-2. The lower levels do the same.
            left = binary(op, std::move(left), concat());
        }
    }
    Node concat() {
        Node left = additive();
        while (eat(u"&"))
            left = binary(ptg::Concat, std::move(left), additive());
        return left;
    }
    Node additive() {
        Node left = term();
        for (;;) {
            if (eat(u"+"))
                left = binary(ptg::Add, std::move(left), term());
            else if (eat(u"-"))
                left = binary(ptg::Sub, std::move(left), term());
            else
                return left;
        }
    }
    Node term() {
        Node left = power();
        for (;;) {
            if (eat(u"*"))
                left = binary(ptg::Mul, std::move(left), power());
            else if (eat(u"/"))
                left = binary(ptg::Div, std::move(left), power());
            else
                return left;
        }
    }
    Node power() {
        // Operands come from unary(), so a sign binds tighter than the power: -2^2 is (-2)^2 = 4,
        // as spreadsheets compute it. It also allows 2^-1, and 2^3^2 groups as (2^3)^2 = 64.
        Node left = unary();
        while (eat(u"^"))
            left = binary(ptg::Power, std::move(left), unary());
        return left;
    }
    Node unary() {
        skipSpaces();
        if (pos_ < s_.size() && (s_[pos_] == u'-' || s_[pos_] == u'+')) {
            const bool plus = s_[pos_] == u'+';
            ++pos_;
            Node n;
            n.type = Node::Type::Unary;
            n.code = plus ? ptg::Uplus : ptg::Uminus;
            // Recursion accepts repeated signs such as --A1. The percent loop runs only after a
            // primary, so -5% is the negation of 5%.
            n.args.push_back(unary());
            return n;
        }
        Node n = primary();
        while (eat(u"%")) {
            Node p;
            p.type = Node::Type::Percent;
            p.args.push_back(std::move(n));
            n = std::move(p);
        }
        return n;
    }

    Node primary() {
        skipSpaces();
        if (pos_ >= s_.size()) fail(u"формула обрывается"_s);
        const QChar c = s_[pos_];
        if (c == u'(') {
            ++pos_;
            Node inner = comparison();
            if (!eat(u")")) fail(u"нет закрывающей скобки"_s);
            Node n;
            n.type = Node::Type::Paren;
            n.args.push_back(std::move(inner));
            return n;
        }
        if (c == u'"') return stringLiteral();
        if (c == u'#') return errorLiteral();
        if (c.isDigit() || c == u'.') return numberLiteral();
        // References are tried before names, since both begin with letters; reference() puts the
        // position back when the text turns out to be something else.
        if (auto ref = reference()) {
            if (eat(u":")) {
                skipSpaces();
                auto second = reference();
                if (!second) fail(u"после «:» нужна ссылка на ячейку"_s);
                Node area;
                area.type = Node::Type::Area;
                area.first = *ref;
                area.last = *second;
                // Rows and columns are ordered separately so that `first` holds the top left
                // corner: C1:A5 is stored as A1:C5.
                if (area.first.row > area.last.row) std::swap(area.first.row, area.last.row);
                if (area.first.col > area.last.col) std::swap(area.first.col, area.last.col);
                return area;
            }
            Node n;
            n.type = Node::Type::Ref;
            n.first = *ref;
            return n;
        }
        return nameOrFunction();
    }

    Node stringLiteral() {
        ++pos_;
        QString text;
        for (;;) {
            if (pos_ >= s_.size()) fail(u"текст в кавычках не закрыт"_s);
            if (s_[pos_] == u'"') {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == u'"') {
                    text += u'"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            text += s_[pos_++];
        }
        // The token stores the length in a single byte, so a longer text could not be written by
        // emitNode.
        if (text.size() > 255) fail(u"текст в формуле длиннее 255 знаков"_s);
        Node n;
        n.type = Node::Type::String;
        n.text = text;
        return n;
    }

    Node errorLiteral() {
        static const struct {
            const char16_t* text;
            ErrorCode code;
        } kErrors[] = {{u"#NULL!", ErrorCode::Null},   {u"#DIV/0!", ErrorCode::DivZero},
                       {u"#VALUE!", ErrorCode::Value}, {u"#REF!", ErrorCode::Ref},
                       {u"#NAME?", ErrorCode::Name},   {u"#NUM!", ErrorCode::Num},
                       {u"#N/A", ErrorCode::NA}};
        for (const auto& e : kErrors) {
            const QStringView t(e.text);
            if (s_.mid(pos_).startsWith(t, Qt::CaseInsensitive)) {
                pos_ += t.size();
                Node n;
                n.type = Node::Type::Error;
                n.code = static_cast<quint8>(e.code);
                return n;
            }
        }
        fail(u"неизвестное значение ошибки"_s);
    }

    Node numberLiteral() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.'))
            ++pos_;
        if (pos_ < s_.size() && (s_[pos_] == u'e' || s_[pos_] == u'E')) {
            qsizetype p = pos_ + 1;
            if (p < s_.size() && (s_[p] == u'+' || s_[p] == u'-')) ++p;
            // The exponent is taken only when a digit follows, otherwise the "e" stays unread and
            // is reported by the caller as stray text.
            if (p < s_.size() && s_[p].isDigit()) {
                pos_ = p;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
            }
        }
        bool ok = false;
        const double v = s_.mid(start, pos_ - start).toDouble(&ok);
        // The loop above accepts any mix of digits and dots, so text such as 1.2.3 is refused only
        // here, along with values too large for a double.
        if (!ok || !std::isfinite(v)) fail(u"неверное число"_s);
        Node n;
        n.type = Node::Type::Number;
        n.number = v;
        return n;
    }

    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

    std::optional<RefPart> reference() {
        const qsizetype start = pos_;
        auto part = notation_ == FormulaNotation::A1 ? referenceA1() : referenceR1C1();
        // A match is dropped when the text goes on as a longer name, a function call or a sheet
        // prefix. In "A1B" the part "A1" must not be taken as a cell. The position is restored so
        // that nameOrFunction() sees the whole word.
        if (!part || (pos_ < s_.size() && (isNameChar(s_[pos_]) || s_[pos_] == u'(' || s_[pos_] == u'!'))) {
            pos_ = start;
            return std::nullopt;
        }
        return part;
    }

    std::optional<RefPart> referenceA1() {
        RefPart r;
        qsizetype p = pos_;
        const auto ascii = [](QChar c) { return c.unicode() < 128; };
        if (p < s_.size() && s_[p] == u'$') {
            r.colRelative = false;
            ++p;
        }
        const qsizetype letters = p;
        while (p < s_.size() && ascii(s_[p]) && s_[p].isLetter())
            ++p;
        // Column names have at most three letters, so a word such as ROUND is left for
        // nameOrFunction().
        if (p == letters || p - letters > 3) return std::nullopt;
        if (p < s_.size() && s_[p] == u'$') {
            r.rowRelative = false;
            ++p;
        }
        const qsizetype digits = p;
        while (p < s_.size() && ascii(s_[p]) && s_[p].isDigit())
            ++p;
        if (p == digits) return std::nullopt;
        // The slice may still hold the row's dollar sign: "$B$7" gives "B$7" here and is looked up
        // as B7. Both flags are by then already recorded in `r`.
        const auto cell = parseCellA1(s_.mid(letters, p - letters).toString().remove(u'$'));
        if (!cell) return std::nullopt;
        r.row = cell->row;
        r.col = cell->col;
        pos_ = p;
        return r;
    }

    std::optional<RefPart> referenceR1C1() {
        qsizetype p = pos_;
        if (p >= s_.size() || s_[p].toUpper() != u'R') return std::nullopt;
        ++p;
        const auto skipIndex = [&] {
            if (p < s_.size() && s_[p] == u'[') {
                const qsizetype close = s_.indexOf(u']', p);
                // An unclosed bracket pushes `p` past the end, which the length checks after each
                // call recognise as no reference. Plain `size()` would be taken for a normal end
                // of text.
                p = close < 0 ? s_.size() + 1 : close + 1;
            } else {
                while (p < s_.size() && s_[p].isDigit())
                    ++p;
            }
        };
        skipIndex();
        if (p >= s_.size() || s_[p].toUpper() != u'C') return std::nullopt;
        ++p;
        skipIndex();
        if (p > s_.size()) return std::nullopt;
        const auto parsed = parseCellR1C1(s_.mid(pos_, p - pos_));
        if (!parsed) return std::nullopt;
        // Relative indexes are turned into sheet positions using the formula's own cell: R[-1]C
        // written in B5 becomes B4 with both parts relative. From here on both notations look the
        // same.
        const CellRef cell = parsed->resolve(at_);
        // This throws instead of returning nullopt because the text is certainly a reference, and
        // the message about the sheet limits says more than an unknown name would.
        if (!cell.isValid()) fail(u"ссылка выходит за пределы листа"_s);
        pos_ = p;
        return RefPart{cell.row, cell.col, parsed->rowRelative, parsed->colRelative};
    }

    Node nameOrFunction() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_]))
            ++pos_;
        const QStringView name = s_.mid(start, pos_ - start);
        if (name.isEmpty()) fail(u"непонятный знак «%1»"_s.arg(s_[pos_]));
        skipSpaces();
        // The call check comes before the TRUE and FALSE check, so "TRUE(" is looked up as a
        // function while a bare TRUE is a constant.
        if (pos_ < s_.size() && s_[pos_] == u'(') {
            ++pos_;
            const FunctionInfo* f = functionByName(name);
            if (!f) fail(u"неизвестная функция «%1»"_s.arg(name));
            Node n;
            n.type = Node::Type::Function;
            n.function = f;
            skipSpaces();
            if (!eat(u")")) {
                for (;;) {
                    skipSpaces();
                    // A separator or closing bracket where an argument should begin means it was
                    // left out: IF(A1,,2) gets three arguments, the middle one Missing. An empty
                    // list "()" was handled above and gives none.
                    if (pos_ < s_.size() && (s_[pos_] == u',' || s_[pos_] == u';' || s_[pos_] == u')')) {
                        n.args.push_back(Node{}); // a missing argument
                    } else {
                        n.args.push_back(comparison());
                    }
                    if (eat(u",") || eat(u";")) continue;
                    if (eat(u")")) break;
                    fail(u"в списке аргументов нужна «,» или «)»"_s);
                }
            }
            const int argc = static_cast<int>(n.args.size());
            if (argc < f->minArgs || argc > f->maxArgs)
                fail(u"у функции %1 не то число аргументов"_s.arg(QStringView(f->name)));
            return n;
        }
        if (name.compare(u"TRUE", Qt::CaseInsensitive) == 0 ||
            name.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
            Node n;
            n.type = Node::Type::Boolean;
            n.code = name.compare(u"TRUE", Qt::CaseInsensitive) == 0 ? 1 : 0;
            return n;
        }
        // Moves back so that the reported position is the start of the name.
        pos_ = start;
        fail(u"неизвестное имя «%1»"_s.arg(name));
    }

    QStringView s_;
    qsizetype pos_ = 0;
    CellRef at_;
    FormulaNotation notation_;
};

// Packs the column and both relative flags into one field: bit 14 for the column, bit 15 for the
// row. Column B gives 0xC001 in B3, 0x8001 in $B3 and 0x0001 in $B$3.
quint16 colField(const RefPart& r) {
    return static_cast<quint16>((r.col & 0x3FFF) | (r.colRelative ? 0x4000 : 0) |
                                (r.rowRelative ? 0x8000 : 0));
}

// Appends the node after its operands. `cls` is the class the parent wants and affects only
// references and areas, passing through parentheses; operators ask for values.
void emitNode(const Node& n, QByteArray& out, quint8 cls) {
    switch (n.type) {
    case Node::Type::Number:
        // Whole numbers from 0 to 65535 fit the three-byte integer token; 65536 and 0.5 need the
        // nine-byte double. Negative literals do not occur, as the sign is a separate Unary node.
        if (n.number >= 0 && n.number <= 65535 && n.number == std::floor(n.number)) {
            out.append(static_cast<char>(ptg::Int));
            appendU16(out, static_cast<quint16>(n.number));
        } else {
            out.append(static_cast<char>(ptg::Num));
            appendDouble(out, n.number);
        }
        return;
    case Node::Type::String: {
        out.append(static_cast<char>(ptg::Str));
        out.append(static_cast<char>(n.text.size()));
        bool wide = false;
        // One character above 0xFF makes the whole text two bytes per character, low byte first;
        // otherwise one byte each is enough.
        for (QChar ch : n.text)
            wide = wide || ch.unicode() > 0xFF;
        out.append(static_cast<char>(wide ? 1 : 0));
        for (QChar ch : n.text) {
            out.append(static_cast<char>(ch.unicode() & 0xFF));
            if (wide) out.append(static_cast<char>(ch.unicode() >> 8));
        }
        return;
    }
    case Node::Type::Boolean:
        out.append(static_cast<char>(ptg::Bool));
        out.append(static_cast<char>(n.code));
        return;
    case Node::Type::Error:
        out.append(static_cast<char>(ptg::Err));
        out.append(static_cast<char>(n.code));
        return;
    case Node::Type::Missing:
        out.append(static_cast<char>(ptg::MissArg));
        return;
    case Node::Type::Ref:
        // The low five bits name the token and the class bits are replaced by the requested ones.
        out.append(static_cast<char>((ptg::Ref & 0x1F) | cls));
        appendU16(out, static_cast<quint16>(n.first.row));
        appendU16(out, colField(n.first));
        return;
    case Node::Type::Area:
        out.append(static_cast<char>((ptg::Area & 0x1F) | cls));
        appendU16(out, static_cast<quint16>(n.first.row));
        appendU16(out, static_cast<quint16>(n.last.row));
        appendU16(out, colField(n.first));
        appendU16(out, colField(n.last));
        return;
    case Node::Type::Unary:
        emitNode(n.args[0], out, kValueClass);
        out.append(static_cast<char>(n.code));
        return;
    case Node::Type::Percent:
        emitNode(n.args[0], out, kValueClass);
        out.append(static_cast<char>(ptg::Percent));
        return;
    case Node::Type::Binary:
        emitNode(n.args[0], out, kValueClass);
        emitNode(n.args[1], out, kValueClass);
        out.append(static_cast<char>(n.code));
        return;
    case Node::Type::Paren:
        emitNode(n.args[0], out, cls);
        out.append(static_cast<char>(ptg::Paren));
        return;
    case Node::Type::Function: {
        const FunctionInfo& f = *n.function;
        for (const Node& arg : n.args)
            emitNode(arg, out, f.referenceArgs ? kReferenceClass : kValueClass);
        if (f.id == func::Sum && n.args.size() == 1) {
            out.append(static_cast<char>(ptg::Attr));
            out.append(static_cast<char>(ptg::AttrSum));
            appendU16(out, 0);
        } else if (f.minArgs == f.maxArgs) {
            out.append(static_cast<char>((ptg::Func & 0x1F) | kValueClass));
            appendU16(out, f.id);
        } else {
            out.append(static_cast<char>((ptg::FuncVar & 0x1F) | kValueClass));
            out.append(static_cast<char>(n.args.size()));
            appendU16(out, f.id);
        }
        return;
    }
    }
}

// ------------------------------------------------------------------------------------------------
// Decompiler.

QString refText(int row, int col, bool rowRelative, bool colRelative) {
    return (colRelative ? QString() : u"$"_s) + columnLetters(col) + (rowRelative ? QString() : u"$"_s) +
           QString::number(row + 1);
}

QString numberText(double v) {
    // Fifteen significant digits hide binary rounding noise, so the stored sum of 0.1 and 0.2
    // prints as 0.3.
    QString s = QString::number(v, 'g', 15);
    return s;
}

QString binaryOperatorText(quint8 id) {
    switch (id) {
    case ptg::Add:
        return u"+"_s;
    case ptg::Sub:
        return u"-"_s;
    case ptg::Mul:
        return u"*"_s;
    case ptg::Div:
        return u"/"_s;
    case ptg::Power:
        return u"^"_s;
    case ptg::Concat:
        return u"&"_s;
    case ptg::Lt:
        return u"<"_s;
    case ptg::Le:
        return u"<="_s;
    case ptg::Eq:
        return u"="_s;
    case ptg::Ge:
        return u">="_s;
    case ptg::Gt:
        return u">"_s;
    case ptg::Ne:
        return u"<>"_s;
    case ptg::Union:
        return u","_s;
    case ptg::Range:
        return u":"_s;
    case 0x0F: // intersection
        return u" "_s;
    default:
        return {};
    }
}

} // namespace

Result<QByteArray> compileFormula(QStringView text, CellRef at, FormulaNotation notation) {
    try {
        Parser parser(text, at, notation);
        const Node root = parser.parse();
        QByteArray tokens;
        // The root is asked for a value, so a formula that is just a reference yields the cell's
        // content.
        emitNode(root, tokens, kValueClass);
        return tokens;
    } catch (const ParseError& e) {
        return Error{u"Не удаётся разобрать формулу: "_s + e.message, text.toString()};
    }
}

// Rebuilds A1 text, with the leading equals sign, or returns nullopt when a token cannot be
// expressed. No brackets are added for precedence; they come from Paren tokens. For (1+2)*3 the
// stack goes "1", "2", then "1+2", "(1+2)", "3" and finally "(1+2)*3".
std::optional<QString> decompileFormula(const QByteArray& t, CellRef at) {
    std::vector<QString> stack;
    const auto pop = [&]() -> std::optional<QString> {
        if (stack.empty()) return std::nullopt;
        QString s = std::move(stack.back());
        stack.pop_back();
        return s;
    };
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype size = tokenSize(t, i);
        if (size < 0) return std::nullopt;
        const auto id = static_cast<quint8>(t[i]);
        const quint8 base = ptg::base(id);
        switch (base) {
        case ptg::Ref: {
            const quint16 col = u16At(t, i + 3);
            stack.push_back(refText(u16At(t, i + 1), col & 0xFF, col & 0x8000, col & 0x4000));
            break;
        }
        case ptg::Area: {
            const quint16 c1 = u16At(t, i + 5);
            const quint16 c2 = u16At(t, i + 7);
            stack.push_back(refText(u16At(t, i + 1), c1 & 0xFF, c1 & 0x8000, c1 & 0x4000) + u':' +
                            refText(u16At(t, i + 3), c2 & 0xFF, c2 & 0x8000, c2 & 0x4000));
            break;
        }
        case ptg::RefN:
        case ptg::AreaN: {
            // Shared-formula references hold offsets from the cell for their relative parts.
            const auto resolve = [&](quint16 row, quint16 col) {
                // Relative parts are signed offsets that wrap round the sheet: 0xFFFF is -1, so
                // from row index 9 it gives 8, printed as row 9. Absolute parts are used as they
                // stand.
                const bool rowRel = col & 0x8000;
                const bool colRel = col & 0x4000;
                const int r = rowRel ? (at.row + static_cast<qint16>(row)) & 0xFFFF : row;
                const int c = colRel ? (at.col + static_cast<qint8>(col & 0xFF)) & 0xFF : col & 0xFF;
                return refText(r, c, rowRel, colRel);
            };
            if (base == ptg::RefN)
                stack.push_back(resolve(u16At(t, i + 1), u16At(t, i + 3)));
            else
                stack.push_back(resolve(u16At(t, i + 1), u16At(t, i + 5)) + u':' +
                                resolve(u16At(t, i + 3), u16At(t, i + 7)));
            break;
        }
        case ptg::RefErr:
        case ptg::AreaErr:
            stack.push_back(u"#REF!"_s);
            break;
        case ptg::Num:
            stack.push_back(numberText(doubleAt(t, i + 1)));
            break;
        case ptg::Int:
            stack.push_back(QString::number(u16At(t, i + 1)));
            break;
        case ptg::Bool:
            stack.push_back(t[i + 1] ? u"TRUE"_s : u"FALSE"_s);
            break;
        case ptg::Err:
            stack.push_back(errorText(static_cast<ErrorCode>(static_cast<quint8>(t[i + 1]))));
            break;
        case ptg::Str: {
            const int n = static_cast<quint8>(t[i + 1]);
            const bool wide = static_cast<quint8>(t[i + 2]) & 1;
            QString s;
            for (int k = 0; k < n; ++k)
                s += wide ? QChar(u16At(t, i + 3 + 2 * k))
                          : QChar(static_cast<char16_t>(static_cast<quint8>(t[i + 3 + k])));
            stack.push_back(u'"' + s.replace(u"\""_s, u"\"\""_s) + u'"');
            break;
        }
        case ptg::MissArg:
            stack.push_back(QString());
            break;
        case ptg::Uplus:
        case ptg::Uminus:
        case ptg::Percent:
        case ptg::Paren: {
            auto a = pop();
            if (!a) return std::nullopt;
            if (base == ptg::Uplus) stack.push_back(u'+' + *a);
            if (base == ptg::Uminus) stack.push_back(u'-' + *a);
            if (base == ptg::Percent) stack.push_back(*a + u'%');
            if (base == ptg::Paren) stack.push_back(u'(' + *a + u')');
            break;
        }
        case ptg::Attr: {
            const auto options = static_cast<quint8>(t[i + 1]);
            if (options & ptg::AttrSum) {
                auto a = pop();
                if (!a) return std::nullopt;
                stack.push_back(u"SUM("_s + *a + u')');
            }
            // Spaces, volatility and the jumps of IF and CHOOSE change nothing in the text.
            break;
        }
        case ptg::Func:
        case ptg::FuncVar: {
            const quint16 fid = u16At(t, i + (base == ptg::Func ? 1 : 2));
            const FunctionInfo* f = (fid & 0x8000) ? nullptr : functionById(fid); // bit 15: a macro command
            if (!f) return std::nullopt;
            // The variable form keeps its count in the low seven bits of the byte, so the top bit
            // is masked off.
            const int argc = base == ptg::Func ? f->minArgs : (static_cast<quint8>(t[i + 1]) & 0x7F);
            // Checked beforehand because the loop dereferences pop() directly.
            if (static_cast<int>(stack.size()) < argc) return std::nullopt;
            QStringList args;
            // The last argument is on top of the stack, so prepending restores the written order.
            for (int k = 0; k < argc; ++k)
                args.prepend(*pop());
            stack.push_back(QStringView(f->name).toString() + u'(' + args.join(u',') + u')');
            break;
        }
        case 0x26:
        case 0x27:
        case 0x28:
        case 0x29:
            break; // the sub-expression that follows is what counts
        default: {
            const QString op = binaryOperatorText(base);
            if (op.isEmpty()) return std::nullopt;
            // The right operand was pushed last and comes off first; swapping these would turn
            // A1-B1 into B1-A1.
            auto b = pop();
            auto a = pop();
            if (!a || !b) return std::nullopt;
            stack.push_back(*a + op + *b);
            break;
        }
        }
        i += size;
    }
    // A complete expression leaves exactly one string. An empty stream leaves none, and surplus
    // operands leave several.
    if (stack.size() != 1) return std::nullopt;
    return u'=' + stack.front();
}

bool formulaTokensAreWalkable(const QByteArray& tokens) {
    for (qsizetype i = 0; i < tokens.size();) {
        const qsizetype size = tokenSize(tokens, i);
        if (size < 0) return false;
        i += size;
    }
    return true;
}

QByteArray moveFormula(const QByteArray& tokens, int rowDelta, int colDelta) {
    // Checking the whole stream first means the loop below cannot meet a size of -1, and a stream
    // that cannot be walked comes back unchanged rather than half moved.
    if ((rowDelta == 0 && colDelta == 0) || !formulaTokensAreWalkable(tokens)) return tokens;
    QByteArray out = tokens;
    // Moves one row/column pair; false when the moved reference leaves the sheet.
    const auto movePair = [&](qsizetype rowAt, qsizetype colAt) {
        const quint16 col = u16At(out, colAt);
        int r = u16At(out, rowAt);
        int c = col & 0xFF;
        // Only relative parts shift. Moving down two rows turns A1 into A3 but leaves A$1 alone.
        if (col & 0x8000) r += rowDelta;
        if (col & 0x4000) c += colDelta;
        // The test precedes both writes, so a failed pair stays untouched. Moving A1 up one row
        // gives -1, and the reference becomes #REF!.
        if (r < 0 || r >= kMaxRows || c < 0 || c >= kMaxColumns) return false;
        putU16(out, rowAt, static_cast<quint16>(r));
        putU16(out, colAt, static_cast<quint16>((col & 0xC000) | c));
        return true;
    };
    const auto markError = [&](qsizetype i, quint8 errBase) {
        const auto id = static_cast<quint8>(out[i]);
        // Keeps the class bits and swaps the token kind. Each error token is as long as the one it
        // replaces, so the stream stays walkable.
        out[i] = static_cast<char>((id & 0x60) | (errBase & 0x1F));
    };
    for (qsizetype i = 0; i < out.size();) {
        const qsizetype size = tokenSize(out, i);
        switch (ptg::base(static_cast<quint8>(out[i]))) {
        case ptg::Ref:
            if (!movePair(i + 1, i + 3)) markError(i, ptg::RefErr);
            break;
        case ptg::Area:
            if (!movePair(i + 1, i + 5) || !movePair(i + 3, i + 7)) markError(i, ptg::AreaErr);
            break;
        case ptg::Ref3d:
            // Two more bytes precede the row in the 3-D forms, so each offset is two higher than
            // in the plain ones.
            if (!movePair(i + 3, i + 5)) markError(i, ptg::RefErr3d);
            break;
        case ptg::Area3d:
            if (!movePair(i + 3, i + 7) || !movePair(i + 5, i + 9)) markError(i, ptg::AreaErr3d);
            break;
        default:
            break;
        }
        i += size;
    }
    return out;
}

} // namespace skyledger::xls
