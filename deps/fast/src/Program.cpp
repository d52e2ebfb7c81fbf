#include <fast/Program.h>

#include <algorithm>

namespace fast {

Program::Op Program::compileOp(const FieldOperator& fieldOp)
{
    Op op;
    op.op = fieldOp.op;
    op.initialSet = fieldOp.initial.set;
    op.slot = fieldOp.slot;
    op.integer = fieldOp.initial.integer;
    op.mantissa = fieldOp.initial.mantissa;
    op.exponent = fieldOp.initial.exponent;
    if (fieldOp.initial.set || !fieldOp.initial.text.empty()) {
        op.text = static_cast<std::int32_t>(m_texts.size());
        m_texts.push_back(fieldOp.initial.text);
    }
    return op;
}

void Program::compileFields(std::uint32_t templateId, const std::vector<Instruction>& fields,
                            std::vector<const Instruction*>& parents, const Binder& binder)
{
    for (const Instruction& f : fields) {
        const std::size_t at = m_steps.size();
        m_steps.emplace_back();
        Step s;
        s.type = f.type;
        s.optional = f.optional;
        s.target = binder ? binder(FieldPlace{templateId, f, parents}) : -1;
        switch (f.type) {
        case FieldType::UInt32:
        case FieldType::UInt64:
        case FieldType::Int32:
        case FieldType::Int64:
            s.op = compileOp(f.op);
            s.code = f.op.op == Operator::None && (f.type == FieldType::UInt32 || f.type == FieldType::UInt64)
                         ? Code::UIntPlain
                         : Code::Integer;
            break;
        case FieldType::Decimal:
            if (f.splitDecimal) {
                s.code = Code::SplitDecimal;
                s.op = compileOp(f.exponent);
                s.mantissa = compileOp(f.mantissa);
            } else {
                s.code = Code::Decimal;
                s.op = compileOp(f.op);
            }
            break;
        case FieldType::Ascii:
        case FieldType::Unicode:
        case FieldType::ByteVector:
            s.code = Code::Text;
            s.op = compileOp(f.op);
            break;
        case FieldType::Group:
        case FieldType::Sequence:
            s.code = f.type == FieldType::Group ? Code::Group : Code::Sequence;
            s.childrenNeedPmap = f.childrenNeedPmap;
            if (f.type == FieldType::Sequence && f.length) {
                s.op = compileOp(f.length->op);
                s.lengthOptional = f.length->optional;
            }
            parents.push_back(&f);
            compileFields(templateId, f.children, parents, binder);
            parents.pop_back();
            s.end = static_cast<std::uint32_t>(m_steps.size());
            break;
        }
        m_steps[at] = s;
    }
}

void Program::compile(const Templates& templates, const Binder& binder)
{
    m_steps.clear();
    m_plans.clear();
    m_texts.clear();
    m_slotCount = templates.slotCount();
    std::vector<const Instruction*> parents;
    for (const auto& t : templates.all()) {
        Plan plan;
        plan.id = t->id;
        plan.first = static_cast<std::uint32_t>(m_steps.size());
        compileFields(t->id, t->fields, parents, binder);
        plan.end = static_cast<std::uint32_t>(m_steps.size());
        m_plans.push_back(plan);
    }
    // Template ids are unique (the loader refuses two alike).
    std::sort(m_plans.begin(), m_plans.end(), [](const Plan& a, const Plan& b) { return a.id < b.id; });
}

const Program::Plan* Program::find(std::uint32_t id) const
{
    auto it = std::lower_bound(m_plans.begin(), m_plans.end(), id, [](const Plan& p, std::uint32_t v) { return p.id < v; });
    return it != m_plans.end() && it->id == id ? &*it : nullptr;
}

} // namespace fast
