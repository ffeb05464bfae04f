/*
 * Computes compiled formulas, byte strings of tokens in postfix order, and refreshes the cached
 * results of formula cells. Evaluator walks the tokens with a stack: operands are pushed,
 * operators and functions pop their inputs and push one result. Cells are read through a
 * ValueSource, so the same walk serves evaluateFormula(), which takes stored values as they are,
 * and recalculate(), which first computes the formulas a cell depends on. Spreadsheet errors are
 * ordinary values that travel through the stack, whereas a construct the evaluator cannot handle
 * is thrown as Unsupported and reaches the caller as nullopt.
 */
#include "workbook/formula/FormulaEvaluator.h"

#include "base/VbValue.h"
#include "workbook/format/NumberFormatter.h"
#include "workbook/formula/FormulaTokens.h"
#include "workbook/formula/FunctionTable.h"
#include "workbook/formula/TokenBytes.h"
#include "workbook/model/Workbook.h"

#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

using ValueSource = std::function<CellValue(int row, int col)>;

// A stack entry: a reference to cells or a plain value.
struct Operand {
    // `area` counts only when this is true, `value` only when it is false. References stay unread
    // on the stack, because SUM and its kin treat a text or boolean found in a cell differently
    // from one given as a plain argument.
    bool isReference = false;
    CellRange area;
    CellValue value;
};

// Thrown when the formula uses something the evaluator does not know; the cached value stays.
struct Unsupported {};

using bytes::doubleAt;
using bytes::u16At;

// Turns overflow and undefined results into #NUM!, for example 1E308*10 or (-1)^0.5, so that no
// infinity or NaN gets into a cell.
CellValue numberResult(double v) {
    if (!std::isfinite(v)) return CellValue::fromError(ErrorCode::Num);
    return CellValue::fromNumber(v);
}

class Evaluator {
public:
    // Use one Evaluator per run, since the stack is not cleared between runs. `valueAt` is held by
    // reference and must outlive the object.
    Evaluator(CellRef at, const ValueSource& valueAt) : at_(at), valueAt_(valueAt) {}

    CellValue run(const QByteArray& t) {
        // This check has to precede the loop, which tests only that a token starts inside the
        // array and then reads its operand bytes without comparing lengths.
        if (!formulaTokensAreWalkable(t)) throw Unsupported{};
        for (qsizetype i = 0; i < t.size();) {
            const auto id = static_cast<quint8>(t[i]);
            const quint8 base = ptg::base(id);
            qsizetype size = 1;
            switch (base) {
            case ptg::Ref:
                push(reference(u16At(t, i + 1), u16At(t, i + 3), u16At(t, i + 1), u16At(t, i + 3), false));
                size = 5;
                break;
            case ptg::Area:
                // Both rows are stored ahead of both columns, while reference() takes row and
                // column in pairs, hence the offsets 1, 5, 3, 7.
                push(reference(u16At(t, i + 1), u16At(t, i + 5), u16At(t, i + 3), u16At(t, i + 7), false));
                size = 9;
                break;
            case ptg::RefN:
                push(reference(u16At(t, i + 1), u16At(t, i + 3), u16At(t, i + 1), u16At(t, i + 3), true));
                size = 5;
                break;
            case ptg::AreaN:
                push(reference(u16At(t, i + 1), u16At(t, i + 5), u16At(t, i + 3), u16At(t, i + 7), true));
                size = 9;
                break;
            case ptg::RefErr:
            case ptg::AreaErr:
                // The coordinates of a deleted reference are skipped, and the error goes on the
                // stack as a plain value, so whatever uses it sees #REF!.
                push(CellValue::fromError(ErrorCode::Ref));
                size = base == ptg::RefErr ? 5 : 9;
                break;
            case ptg::Int:
                // The operand is unsigned, 0 to 65535; a minus sign arrives as a separate Uminus
                // token.
                push(CellValue::fromNumber(u16At(t, i + 1)));
                size = 3;
                break;
            case ptg::Num:
                push(CellValue::fromNumber(doubleAt(t, i + 1)));
                size = 9;
                break;
            case ptg::Bool:
                push(CellValue::fromBoolean(t[i + 1] != 0));
                size = 2;
                break;
            case ptg::Err:
                push(CellValue::fromError(static_cast<ErrorCode>(static_cast<quint8>(t[i + 1]))));
                size = 2;
                break;
            case ptg::Str: {
                const int n = static_cast<quint8>(t[i + 1]);
                // Bit 0 selects two bytes per character instead of one, and the token length must
                // follow it: "ab" takes 3 + 2 = 5 bytes when narrow and 3 + 4 = 7 when wide.
                const bool wide = static_cast<quint8>(t[i + 2]) & 1;
                QString s;
                for (int k = 0; k < n; ++k)
                    s += wide ? QChar(u16At(t, i + 3 + 2 * k))
                              : QChar(static_cast<char16_t>(static_cast<quint8>(t[i + 3 + k])));
                push(CellValue::fromText(s));
                size = 3 + n * (wide ? 2 : 1);
                break;
            }
            case ptg::MissArg:
                push(CellValue{});
                break;
            case ptg::Attr: {
                // Apart from the sum form, attributes have no effect on the stack. Jumps are not
                // followed, so both branches of an IF are evaluated and call() picks one; an
                // unsupported construct in the branch not taken still stops the whole formula.
                const auto options = static_cast<quint8>(t[i + 1]);
                if (options & ptg::AttrSum) {
                    std::vector<Operand> args{pop()};
                    push(sum(args));
                }
                // The choose form carries a table of count + 1 two-byte entries after its four
                // bytes: with a count of 3 the token is 4 + 2 * 4 = 12 bytes long.
                size = 4 + ((options & ptg::AttrChoose) ? 2 * (u16At(t, i + 2) + 1) : 0);
                break;
            }
            case ptg::Func:
            case ptg::FuncVar: {
                const quint16 fid = u16At(t, i + (base == ptg::Func ? 1 : 2));
                const FunctionInfo* f = functionById(fid);
                if (!f || (fid & 0x8000)) throw Unsupported{};
                // Func stores no argument count, so the function table supplies it; FuncVar keeps
                // the count in the low seven bits of the byte before the function id.
                const int argc = base == ptg::Func ? f->minArgs : (static_cast<quint8>(t[i + 1]) & 0x7F);
                if (static_cast<int>(stack_.size()) < argc) throw Unsupported{};
                // Arguments were pushed from left to right, so the top `argc` entries are already
                // in written order and args[0] is the first one.
                std::vector<Operand> args(stack_.end() - argc, stack_.end());
                stack_.resize(stack_.size() - static_cast<size_t>(argc));
                push(call(f->id, args));
                size = base == ptg::Func ? 3 : 4;
                break;
            }
            case 0x26:
            case 0x27:
            case 0x28:
                // These tokens neither push nor pop. Their bytes are stepped over so that the walk
                // resumes at the next token.
                size = 7;
                break;
            case 0x29:
                size = 3;
                break;
            case ptg::Paren:
                break;
            case ptg::Uplus:
            case ptg::Uminus:
            case ptg::Percent: {
                const CellValue a = scalar(pop());
                if (a.isError()) {
                    push(a);
                    break;
                }
                // The operand must convert to a number even for a unary plus, which then passes
                // the value on unconverted. Percent turns 50 into 0.5.
                const auto n = toNumber(a);
                if (!n)
                    push(CellValue::fromError(ErrorCode::Value));
                else if (base == ptg::Uplus)
                    push(a);
                else
                    push(numberResult(base == ptg::Uminus ? -*n : *n / 100.0));
                break;
            }
            default:
                if (base >= ptg::Add && base <= ptg::Ne) {
                    // The right operand was pushed last and comes off first: for 7-2, `b` is 2 and
                    // `a` is 7. Swapping the two pops would break subtraction, division, power,
                    // concatenation and the ordering comparisons.
                    const CellValue b = scalar(pop());
                    const CellValue a = scalar(pop());
                    push(binary(base, a, b));
                } else {
                    throw Unsupported{}; // names, 3-d references, arrays, tables, union/range operators
                }
                break;
            }
            i += size;
        }
        // A complete formula leaves exactly one operand; anything else means that the walk did not
        // understand the tokens.
        if (stack_.size() != 1) throw Unsupported{};
        CellValue result = scalar(stack_.back());
        if (result.isEmpty()) result = CellValue::fromNumber(0); // =A1 of an empty cell shows 0
        return result;
    }

private:
    void push(Operand o) { stack_.push_back(std::move(o)); }
    void push(CellValue v) { stack_.push_back(Operand{false, {}, std::move(v)}); }
    Operand pop() {
        if (stack_.empty()) throw Unsupported{};
        Operand o = std::move(stack_.back());
        stack_.pop_back();
        return o;
    }

    Operand reference(quint16 row1, quint16 col1, quint16 row2, quint16 col2, bool offsets) const {
        const auto resolve = [&](quint16 row, quint16 col) {
            int r = row;
            // The low byte of `col` is the column, and its two top bits mark the row and the
            // column as relative. They matter only for the offset tokens; in plain ones the stored
            // numbers are already absolute.
            int c = col & 0xFF;
            if (offsets) {
                // Relative parts are signed offsets from the formula's cell and wrap at 65536 rows
                // and 256 columns. With the formula in row 10, a stored 0xFFFF means -1 and gives
                // row 9; in column 0, a stored 0xFF gives column 255.
                if (col & 0x8000) r = (at_.row + static_cast<qint16>(row)) & 0xFFFF;
                if (col & 0x4000) c = (at_.col + static_cast<qint8>(col & 0xFF)) & 0xFF;
            }
            return CellRef{r, c};
        };
        const CellRef a = resolve(row1, col1);
        const CellRef b = resolve(row2, col2);
        // The corners are put in order because relative ones can change sides, and forEachValue()
        // would visit nothing if the first row or column lay beyond the last.
        return Operand{true,
                       CellRange(std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row),
                                 std::max(a.col, b.col)),
                       {}};
    }

    // The single value an operand stands for: a one-cell reference gives that cell's value.
    CellValue scalar(const Operand& o) const {
        if (!o.isReference) return o.value;
        if (!o.area.isSingleCell()) return CellValue::fromError(ErrorCode::Value);
        return valueAt_(o.area.firstRow, o.area.firstCol);
    }

    // Gives nullopt for text that is no number, which callers report as #VALUE!. They test for an
    // error value beforehand, since here it would lose its own code.
    static std::optional<double> toNumber(const CellValue& v) {
        switch (v.kind) {
        case ValueKind::Empty:
            return 0.0;
        case ValueKind::Number:
        case ValueKind::Boolean:
            return v.number;
        case ValueKind::Text:
            return strictNumber(v.text);
        case ValueKind::Error:
            return std::nullopt;
        }
        return std::nullopt;
    }

    static QString toText(const CellValue& v) {
        switch (v.kind) {
        case ValueKind::Number:
            return generalNumberText(v.number);
        case ValueKind::Boolean:
            return v.boolean() ? u"TRUE"_s : u"FALSE"_s;
        case ValueKind::Text:
            return v.text;
        default:
            return {};
        }
    }

    static CellValue binary(quint8 op, const CellValue& a, const CellValue& b) {
        // Errors win over everything else, the left one first. Concatenation and comparison come
        // before the conversion to numbers, because their texts need not be numeric: 1.5&"x" gives
        // "1.5x".
        if (a.isError()) return a;
        if (b.isError()) return b;
        if (op == ptg::Concat) return CellValue::fromText(toText(a) + toText(b));
        if (op >= ptg::Lt && op <= ptg::Ne) return CellValue::fromBoolean(compare(op, a, b));
        const auto x = toNumber(a);
        const auto y = toNumber(b);
        if (!x || !y) return CellValue::fromError(ErrorCode::Value);
        switch (op) {
        case ptg::Add:
            return numberResult(*x + *y);
        case ptg::Sub:
            return numberResult(*x - *y);
        case ptg::Mul:
            return numberResult(*x * *y);
        case ptg::Div:
            // Tested ahead of the division, whose infinite or undefined result numberResult()
            // would report as #NUM! instead of #DIV/0!.
            if (*y == 0) return CellValue::fromError(ErrorCode::DivZero);
            return numberResult(*x / *y);
        case ptg::Power:
            return numberResult(std::pow(*x, *y));
        default:
            throw Unsupported{};
        }
    }

    // Comparison as spreadsheets order values: numbers < texts < booleans; texts ignore case;
    // an empty cell compares as 0, an empty text or FALSE as its own kind.
    static bool compare(quint8 op, CellValue a, CellValue b) {
        // Kinds are compared before contents, so the text "9" is greater than the number 100.
        // Empty sides are converted below before the ranks are taken, or an empty cell would rank
        // as a number even against a text.
        const auto rank = [](const CellValue& v) { return v.isText() ? 1 : v.isBoolean() ? 2 : 0; };
        if (a.isEmpty())
            a = b.isText()      ? CellValue::fromText({})
                : b.isBoolean() ? CellValue::fromBoolean(false)
                                : CellValue::fromNumber(0);
        if (b.isEmpty())
            b = a.isText()      ? CellValue::fromText({})
                : a.isBoolean() ? CellValue::fromBoolean(false)
                                : CellValue::fromNumber(0);
        int c = 0;
        if (rank(a) != rank(b)) {
            c = rank(a) < rank(b) ? -1 : 1;
        } else if (a.isText()) {
            c = a.text.compare(b.text, Qt::CaseInsensitive);
        } else {
            c = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        }
        switch (op) {
        case ptg::Lt:
            return c < 0;
        case ptg::Le:
            return c <= 0;
        case ptg::Eq:
            return c == 0;
        case ptg::Ge:
            return c >= 0;
        case ptg::Gt:
            return c > 0;
        default:
            return c != 0;
        }
    }

    // Calls `f` for each value the arguments hold: the cells of references (`fromCell` true) and
    // the plain arguments. Returns an error met on the way, else nullopt.
    template <typename F> void forEachValue(const std::vector<Operand>& args, F&& f) const {
        for (const Operand& o : args) {
            if (!o.isReference) {
                f(o.value, false);
                continue;
            }
            // Cells are visited row by row within each area. Errors are handed to `f` like other
            // values, and the callback decides whether they matter.
            for (int r = o.area.firstRow; r <= o.area.lastRow; ++r)
                for (int c = o.area.firstCol; c <= o.area.lastCol; ++c)
                    f(valueAt_(r, c), true);
        }
    }

    // SUM, MIN, MAX, AVERAGE, COUNT: numbers of cells count, texts, booleans and empty cells of
    // references are skipped, plain arguments are converted, errors propagate.
    struct Aggregate {
        double sum = 0;
        double min = 0;
        double max = 0;
        int count = 0;
        std::optional<CellValue> error;
    };
    Aggregate aggregate(const std::vector<Operand>& args) const {
        Aggregate a;
        forEachValue(args, [&](const CellValue& v, bool fromCell) {
            // The walk cannot be broken off from here, so once an error is stored the remaining
            // values are ignored and the first error is the one reported.
            if (a.error) return;
            if (v.isError()) {
                a.error = v;
                return;
            }
            std::optional<double> n;
            if (v.isNumber())
                n = v.number;
            else if (!fromCell && v.isBoolean())
                n = v.number;
            else if (!fromCell && v.isText()) {
                // A plain text has to be a number: with 2 in A1 and the text "4" in A2,
                // SUM(A1:A2,"3") gives 5, while SUM("x") gives #VALUE!.
                n = strictNumber(v.text);
                if (!n) a.error = CellValue::fromError(ErrorCode::Value);
            }
            if (!n) return;
            a.sum += *n;
            // The first number replaces the initial 0; otherwise MIN(5,7) would come out as 0.
            a.min = a.count == 0 ? *n : std::min(a.min, *n);
            a.max = a.count == 0 ? *n : std::max(a.max, *n);
            ++a.count;
        });
        return a;
    }

    CellValue sum(const std::vector<Operand>& args) const {
        const Aggregate a = aggregate(args);
        return a.error ? *a.error : numberResult(a.sum);
    }

    CellValue call(quint16 id, const std::vector<Operand>& args) const {
        switch (id) {
        case func::Sum:
            return sum(args);
        case func::Min:
        case func::Max:
        case func::Average:
        case func::Count: {
            // COUNT does without aggregate(), which would hand back an error. Here errors and
            // non-numeric texts are just not counted: cells holding 1, #N/A and "x" give 1.
            if (id == func::Count) {
                int n = 0;
                forEachValue(args, [&](const CellValue& v, bool fromCell) {
                    if (v.isNumber() ||
                        (!fromCell && (v.isBoolean() || (v.isText() && strictNumber(v.text)))))
                        ++n;
                });
                return CellValue::fromNumber(n);
            }
            const Aggregate a = aggregate(args);
            if (a.error) return *a.error;
            if (id == func::Average)
                return a.count ? numberResult(a.sum / a.count) : CellValue::fromError(ErrorCode::DivZero);
            // With no numbers at all MIN and MAX give 0, whereas AVERAGE, handled above, gives
            // #DIV/0!.
            return CellValue::fromNumber(a.count == 0 ? 0 : id == func::Min ? a.min : a.max);
        }
        case func::Abs:
        case func::Int: {
            const CellValue v = scalar(args[0]);
            if (v.isError()) return v;
            const auto n = toNumber(v);
            if (!n) return CellValue::fromError(ErrorCode::Value);
            // INT rounds down, not toward zero: INT(-1.5) is -2.
            return numberResult(id == func::Abs ? std::fabs(*n) : std::floor(*n));
        }
        case func::Round: {
            const CellValue v = scalar(args[0]);
            const CellValue d = scalar(args[1]);
            if (v.isError()) return v;
            if (d.isError()) return d;
            const auto n = toNumber(v);
            const auto digits = toNumber(d);
            if (!n || !digits) return CellValue::fromError(ErrorCode::Value);
            // Spreadsheet ROUND rounds halves away from zero.
            const double scale = std::pow(10.0, std::trunc(*digits));
            return numberResult(std::round(*n * scale) / scale);
        }
        case func::If: {
            const CellValue cond = scalar(args[0]);
            if (cond.isError()) return cond;
            const auto n = toNumber(cond);
            if (!n) return CellValue::fromError(ErrorCode::Value);
            if (*n != 0) return scalar(args[1]);
            // Without a third argument a false condition yields FALSE, not an empty value.
            return args.size() > 2 ? scalar(args[2]) : CellValue::fromBoolean(false);
        }
        default:
            throw Unsupported{};
        }
    }

    CellRef at_;
    const ValueSource& valueAt_;
    std::vector<Operand> stack_;
};

// Keeps Unsupported from leaving this unit. An error such as #VALUE! is a computed result and
// comes back as a value; nullopt means that nothing was computed.
std::optional<CellValue> evaluate(const QByteArray& tokens, CellRef at, const ValueSource& valueAt) {
    try {
        Evaluator e(at, valueAt);
        return e.run(tokens);
    } catch (const Unsupported&) {
        return std::nullopt;
    }
}

} // namespace

// Formula cells that this one refers to are not recomputed, so run recalculate() first if their
// cached results may be out of date.
std::optional<CellValue> evaluateFormula(const Worksheet& sheet, const QByteArray& tokens, CellRef at) {
    const ValueSource valueAt = [&](int r, int c) { return sheet.value(r, c); };
    return evaluate(tokens, at, valueAt);
}

int recalculate(Worksheet& sheet) {
    enum class State : quint8 { Pending, Running, Done };
    std::unordered_map<quint32, State> state;
    // The column fills the low eight bits, so it must stay below 256 for keys to be unique: row 2,
    // column 5 gives 2 * 256 + 5 = 517.
    const auto key = [](int r, int c) { return static_cast<quint32>(r) << 8 | static_cast<quint32>(c); };
    int computed = 0;
    int depth = 0;
    // Formulas are computed in row order; one that refers to a formula further down computes that
    // one first. Long chains upward from the bottom stop at this depth and read cached values, so
    // a hand-made sheet cannot exhaust the stack.
    constexpr int kMaxDepth = 256;
    // `compute` and `valueAt` call each other, so this one is declared empty, captured by
    // reference and assigned before the first call.
    std::function<void(int, int)> compute;
    const ValueSource valueAt = [&](int r, int c) {
        const Cell* cell = sheet.cell(r, c);
        if (cell && cell->kind == CellKind::Formula && depth < kMaxDepth) {
            // Only a formula not yet started is computed here. One that is running or done is read
            // from its cached value, which ends cycles and avoids repeated work.
            const auto it = state.find(key(r, c));
            if (it == state.end() || it->second == State::Pending) {
                ++depth;
                compute(r, c);
                --depth;
            }
        }
        return sheet.value(r, c);
    };
    compute = [&](int r, int c) {
        // The mark must be set before evaluating. With A1 as =B1, B1 as =A1+1 and 4 cached in A1,
        // computing A1 starts B1, which finds A1 running, reads 4 and stores 5; A1 then becomes 5.
        state[key(r, c)] = State::Running; // a circular reference reads the old cached value
        const Cell* cell = sheet.cell(r, c);
        const QByteArray tokens = sheet.formulaOf(*cell).tokens;
        // On nullopt the cached value stays and the cell is not counted, but it is still marked
        // done, so other formulas read the old value without trying again.
        if (auto v = evaluate(tokens, {r, c}, valueAt)) {
            sheet.formulaOf(*sheet.cell(r, c)).cached = *v;
            ++computed;
        }
        state[key(r, c)] = State::Done;
    };
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const auto& cells = sheet.rowCells(r);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            if (!cells[static_cast<size_t>(c)].exists() ||
                cells[static_cast<size_t>(c)].kind != CellKind::Formula)
                continue;
            // Formulas already computed because an earlier one referred to them are skipped, so
            // each counts at most once.
            if (state.find(key(r, c)) == state.end()) compute(r, c);
        }
    }
    return computed;
}

// The sheets need no particular order, since a formula with a 3-d reference is not computed.
int recalculate(Workbook& book) {
    int n = 0;
    for (int i = 0; i < book.sheetCount(); ++i)
        n += recalculate(book.sheet(i));
    return n;
}

} // namespace skyledger::xls
