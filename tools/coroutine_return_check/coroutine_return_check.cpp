// A compiler plugin with the project's two coroutine rules.
//
// The co_return rule rejects `co_return` of an lvalue the coroutine's promise would move from.
//
// QCoro's TaskPromise<T>::return_value(U&&) moves from whatever it is given, so `co_return m_cache;` hands
// the cache to the caller and leaves the member empty. The compiler tells: for such an operand the chosen
// return_value takes a non-const lvalue reference (a named local is already an rvalue in co_return). An
// operand that only names a local object, or a part of one, moves from nothing anyone still reads. The
// rule does not depend on the type: a template returning a member would bite for some types only.
//
// The owner rule (in the files whose path holds a part given as `-plugin-arg-coroutine-return-check
// owner=<part>`, but not those ending in one given as `skip=<end>`) ties a coroutine's work to its owner's
// life (halvex::OwnerGuard). After a co_await a coroutine reaches its owner (`this`, a copy of it, a
// reference or pointer into it, a lambda capturing it, a guard's `->`), an owner handed to it raw, or
// another owner held by a reference member only where a check of a guard made from that owner stands
// between on every way there; it reads no reference parameter; a coroutine lambda captures nothing by
// reference and no pointer into its owner, and reads its captures after a wait only where it is awaited as it is
// made. What stands for the owner includes `this` kept in a local aggregate or a std::bind, and a range-for over
// the owner's container that waits in its body is refused also behind a check, as is a reference a getter of the
// owner returned before the wait. A failure toast after a wait is told on every way, not only behind a check.
// Classes marked HALVEX_OUTLIVES_ITS_COROUTINES are no owners; the mark is refused on a page and on a class
// holding an owner raw.
// See OwnerRule below for what counts as a check.
#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/AST/DeclCXX.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/RecursiveASTVisitor.h>
#include <clang/AST/StmtCXX.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendPluginRegistry.h>
#include <clang/Lex/HeaderSearch.h>
#include <clang/Lex/Lexer.h>
#include <clang/Lex/Preprocessor.h>
#include <llvm/Support/Path.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace clang;

namespace {

// A variable of this coroutine's own frame, held by value (not a capture, not static, not a reference).
bool isOwnLocalObject(const DeclRefExpr* ref) {
    if (ref->refersToEnclosingVariableOrCapture()) return false;
    const ValueDecl* decl = ref->getDecl();
    if (const auto* binding = dyn_cast<BindingDecl>(decl)) {
        // A structured binding names a part of its hidden local, unless that local is a reference.
        decl = binding->getDecomposedDecl();
        if (!decl) return false;
    }
    const auto* var = dyn_cast<VarDecl>(decl);
    return var && var->hasLocalStorage() && !var->getType()->isReferenceType();
}

// `*value` of a std::optional: the contained value belongs to the optional.
const Expr* optionalOperand(const Expr* e) {
    const auto* call = dyn_cast<CXXOperatorCallExpr>(e);
    if (!call || call->getOperator() != OO_Star || call->getNumArgs() != 1) return nullptr;
    const auto* method = dyn_cast_or_null<CXXMethodDecl>(call->getDirectCallee());
    if (!method || !method->getParent()->isInStdNamespace() || method->getParent()->getName() != "optional")
        return nullptr;
    return call->getArg(0);
}

// The operand names a local object or a part of one (a member, an optional's value), reached without a
// reference or a pointer.
bool namesLocalState(const Expr* e) {
    for (e = e->IgnoreParenImpCasts();; e = e->IgnoreParenImpCasts()) {
        if (const auto* member = dyn_cast<MemberExpr>(e)) {
            if (member->isArrow() || member->getMemberDecl()->getType()->isReferenceType()) return false;
            e = member->getBase();
        } else if (const Expr* optional = optionalOperand(e)) {
            e = optional;
        } else {
            break;
        }
    }
    const auto* ref = dyn_cast<DeclRefExpr>(e);
    return ref && isOwnLocalObject(ref);
}

// Whether the code at `loc` is the project's: a file found through a user include path (or the main file).
// Not the compiler's system flag, which a file inherits from its includer: a precompiled header is marked a
// system header, and with it every project header that it includes.
class ProjectCode {
public:
    explicit ProjectCode(CompilerInstance& ci)
        : m_sources(ci.getSourceManager()), m_headers(ci.getPreprocessor().getHeaderSearchInfo()) {}
    bool contains(SourceLocation loc) const {
        const SourceLocation at = m_sources.getExpansionLoc(loc);
        const FileEntry* file = m_sources.getFileEntryForID(m_sources.getFileID(at));
        if (!file) return !m_sources.isInSystemHeader(at);
        return m_headers.getFileDirFlavor(file) == SrcMgr::C_User;
    }

private:
    const SourceManager& m_sources;
    HeaderSearch& m_headers;
};

class ReturnVisitor : public RecursiveASTVisitor<ReturnVisitor> {
public:
    ReturnVisitor(CompilerInstance& ci, const ProjectCode& project) : m_ci(ci), m_project(project) {
        m_diagnostic = ci.getDiagnostics().getCustomDiagID(
            DiagnosticsEngine::Error,
            "co_return moves from this lvalue (%0) and leaves it empty: return a copy, T(x), or a local");
    }

    bool shouldVisitTemplateInstantiations() const { return true; }

    bool VisitCoreturnStmt(CoreturnStmt* statement) {
        const Expr* operand = statement->getOperand();
        const auto* call = dyn_cast_or_null<CXXMemberCallExpr>(statement->getPromiseCall());
        if (!operand || !call) return true;
        const CXXMethodDecl* method = call->getMethodDecl();
        if (!method || !method->getIdentifier() || method->getName() != "return_value" || method->getNumParams() != 1)
            return true;
        const QualType parameter = method->getParamDecl(0)->getType();
        if (!parameter->isLValueReferenceType() || parameter.getNonReferenceType().isConstQualified()) return true;
        if (namesLocalState(operand)) return true;
        if (!m_project.contains(statement->getBeginLoc())) return true;
        // An instantiation is reached both from its template and on its own.
        if (!m_reported.insert(operand->getExprLoc().getRawEncoding()).second) return true;
        m_ci.getDiagnostics().Report(operand->getExprLoc(), m_diagnostic)
            << operand->getType().getUnqualifiedType() << operand->getSourceRange();
        return true;
    }

private:
    CompilerInstance& m_ci;
    const ProjectCode& m_project;
    unsigned m_diagnostic = 0;
    std::set<unsigned> m_reported;
};


// ---- The owner rule

// What a coroutine may reach only while it exists: its owner (`this`), an owner handed to it raw (a pointer
// parameter), or the object a guard of unknown origin guards (the guard itself stands for it).
using Root = const void*;
const char kThisMark = 0;
const Root kThis = &kThisMark;

bool isGuardType(QualType type) {
    type = type.getNonReferenceType();
    if (const auto* record = type->getAsCXXRecordDecl())
        return record->getIdentifier() && record->getName() == "OwnerGuard";
    if (const auto* special = type->getAs<TemplateSpecializationType>())
        if (const TemplateDecl* decl = special->getTemplateName().getAsTemplateDecl())
            return decl->getIdentifier() && decl->getName() == "OwnerGuard";
    return false;
}

// T of OwnerGuard<T>.
const CXXRecordDecl* guardedClass(QualType type) {
    const auto* special =
        dyn_cast_or_null<ClassTemplateSpecializationDecl>(type.getNonReferenceType()->getAsCXXRecordDecl());
    if (!special || special->getTemplateArgs().size() < 1) return nullptr;
    const TemplateArgument& argument = special->getTemplateArgs()[0];
    return argument.getKind() == TemplateArgument::Type ? argument.getAsType()->getAsCXXRecordDecl() : nullptr;
}

bool related(const CXXRecordDecl* a, const CXXRecordDecl* b) {
    a = a->getDefinition();
    b = b->getDefinition();
    if (!a || !b) return false;
    return a->getCanonicalDecl() == b->getCanonicalDecl() || a->isDerivedFrom(b) || b->isDerivedFrom(a);
}

// A class marked HALVEX_OUTLIVES_ITS_COROUTINES (core/owner_guard.h): its objects outlive every coroutine
// that reaches them (a registry's service, made once; a coroutine's own state, held by the frame that awaits
// it). Its coroutines may use `this` after a wait, and a pointer to one is no owner.
bool outlivesItsCoroutines(const CXXRecordDecl* record) {
    if (!record) return false;
    if (const CXXRecordDecl* definition = record->getDefinition())
        for (const auto* note : definition->specific_attrs<AnnotateAttr>())
            if (note->getAnnotation() == "halvex-outlives-its-coroutines") return true;
    return false;
}

bool isCoroutine(const FunctionDecl* f) { return f && f->getBody() && isa<CoroutineBodyStmt>(f->getBody()); }

// Whether a co_await or co_yield stands in `s`, not counting the lambdas in it.
bool containsWait(const Stmt* s) {
    if (!s) return false;
    if (isa<CoroutineSuspendExpr>(s) || isa<DependentCoawaitExpr>(s)) return true;
    if (isa<LambdaExpr>(s)) return false;
    for (const Stmt* child : s->children())
        if (containsWait(child)) return true;
    return false;
}

// The lambda an initializer makes, also through a std::function or a copy.
const LambdaExpr* lambdaOf(const Expr* e) {
    for (int depth = 0; e && depth < 8; ++depth) {
        e = e->IgnoreImplicit()->IgnoreParens();
        if (const auto* lambda = dyn_cast<LambdaExpr>(e)) return lambda;
        if (const auto* construct = dyn_cast<CXXConstructExpr>(e); construct && construct->getNumArgs() >= 1)
            e = construct->getArg(0);
        else if (const auto* cast = dyn_cast<CastExpr>(e))
            e = cast->getSubExpr();
        else
            return nullptr;
    }
    return nullptr;
}

// Whether `record` is the class named `name` (unqualified) or derived from it.
bool isOrDerivesFrom(const CXXRecordDecl* record, StringRef name) {
    record = record ? record->getDefinition() : nullptr;
    if (!record) return false;
    if (record->getIdentifier() && record->getName() == name) return true;
    for (const CXXBaseSpecifier& base : record->bases())
        if (isOrDerivesFrom(base.getType()->getAsCXXRecordDecl(), name)) return true;
    return false;
}

// A toast that tells a failure: an error, a warning or a refusal of the toast service.
bool isFailureToast(const CXXMemberCallExpr* call) {
    const CXXMethodDecl* method = call->getMethodDecl();
    if (!method || !method->getIdentifier() || !isOrDerivesFrom(method->getParent(), "ToastService")) return false;
    const StringRef name = method->getName();
    return name == "logError" || name == "logErrorUnreported" || name == "logErrorWithLogText" ||
           name == "logWarning" || name == "logBlocked" || name == "logBlockedWithLogText";
}

// A failure toast in `s`, not counting the lambdas in it.
bool containsFailureToast(const Stmt* s) {
    if (!s || isa<LambdaExpr>(s)) return false;
    if (const auto* call = dyn_cast<CXXMemberCallExpr>(s); call && isFailureToast(call)) return true;
    for (const Stmt* child : s->children())
        if (containsFailureToast(child)) return true;
    return false;
}

// Which files the rule holds for, and which classes are owners.
class OwnerScope {
public:
    OwnerScope(CompilerInstance& ci, const ProjectCode& project, std::vector<std::string> paths,
               std::vector<std::string> skipped)
        : m_ci(ci), m_project(project), m_paths(std::move(paths)), m_skipped(std::move(skipped)) {}

    bool applies(SourceLocation loc) const {
        if (m_paths.empty() || loc.isInvalid() || !m_project.contains(loc)) return false;
        const SourceManager& sources = m_ci.getSourceManager();
        const StringRef file = sources.getFilename(sources.getExpansionLoc(loc));
        for (const std::string& part : m_skipped)
            if (file.endswith(part)) return false;
        // Test support beside the tests (harnesses, fixtures): a test awaits what it starts.
        const StringRef name = llvm::sys::path::filename(file);
        if (name.contains("_harness") || name.contains("test_support") || name.contains("_itest_")) return false;
        for (const std::string& part : m_paths)
            if (file.contains(part)) return true;
        return false;
    }

    bool isProjectCode(SourceLocation loc) const { return m_project.contains(loc); }

    // A helper that tells a failure through the toast service (`tellDeletedElsewhere`, a view model's own
    // error toast): a function that is no coroutine, defined in a header or in the file of the call, whose
    // body calls a failure toast or such a helper at its top level.
    bool tellsFailure(const FunctionDecl* f, SourceLocation calledAt, int depth = 0) const {
        const FunctionDecl* definition = nullptr;
        if (!f || depth > 3 || !f->hasBody(definition) || !definition || isCoroutine(definition)) return false;
        if (!m_project.contains(definition->getLocation())) return false;
        const SourceManager& sources = m_ci.getSourceManager();
        const SourceLocation at = sources.getExpansionLoc(definition->getLocation());
        const StringRef file = sources.getFilename(at);
        const bool header = !(file.endswith(".cpp") || file.endswith(".cc") || file.endswith(".cxx"));
        if (!header && sources.getFileID(at) != sources.getFileID(sources.getExpansionLoc(calledAt))) return false;
        if (auto known = m_tells.find(definition); known != m_tells.end()) return known->second;
        m_tells[definition] = false;
        const bool tells = tellsIn(definition->getBody(), definition->getLocation(), depth);
        m_tells[definition] = tells;
        return tells;
    }

    // A page: a view model, a Qt Quick item, or a class that a QML view makes (a QML element that is no
    // singleton); it goes with its view.
    bool isPage(const CXXRecordDecl* record) const {
        record = record ? record->getDefinition() : nullptr;
        if (!record) return false;
        if (isOrDerivesFrom(record, "StateViewModelBase") || isOrDerivesFrom(record, "QQuickItem")) return true;
        return isQmlElement(record) && !isQmlSingleton(record);
    }

    // The places QML_ELEMENT or QML_NAMED_ELEMENT stand (they leave nothing in a class outside moc).
    std::shared_ptr<std::vector<SourceLocation>> qmlElements() const { return m_qmlElements; }

private:
    // Whether a statement of the body's top level tells a failure: a toast (or such a helper) that runs on
    // every way through the body that gets so far, or one that only a condition stands before
    // (`if (context()) toast().logError(…)`). A helper that refuses some input on one branch of its work (a
    // line editor, a form's prefill) tells nothing by itself.
    bool tellsIn(const Stmt* body, SourceLocation at, int depth) const {
        const auto* block = dyn_cast_or_null<CompoundStmt>(body);
        if (!block) return false;
        for (const Stmt* s : block->body()) {
            if (const auto* branch = dyn_cast<IfStmt>(s); branch && !branch->getElse()) s = branch->getThen();
            if (tellsBy(s, at, depth)) return true;
        }
        return false;
    }
    bool tellsBy(const Stmt* s, SourceLocation at, int depth) const {
        const auto* e = dyn_cast_or_null<Expr>(s);
        if (!e) return false;
        e = e->IgnoreImplicit()->IgnoreParens();
        if (const auto* cast = dyn_cast<CStyleCastExpr>(e)) e = cast->getSubExpr()->IgnoreImplicit();
        if (const auto* call = dyn_cast<CXXMemberCallExpr>(e); call && isFailureToast(call)) return true;
        const auto* call = dyn_cast<CallExpr>(e);
        return call && tellsFailure(call->getDirectCallee(), at, depth + 1);
    }

    bool isQmlElement(const CXXRecordDecl* record) const {
        const SourceManager& sources = m_ci.getSourceManager();
        const SourceRange range = record->getSourceRange();
        const SourceLocation begin = sources.getExpansionLoc(range.getBegin());
        const SourceLocation end = sources.getExpansionLoc(range.getEnd());
        for (SourceLocation at : *m_qmlElements)
            if (sources.isBeforeInTranslationUnit(begin, at) && sources.isBeforeInTranslationUnit(at, end)) return true;
        return false;
    }

    static bool isQmlSingleton(const CXXRecordDecl* record) {
        for (const Decl* d : record->decls())
            if (const auto* named = dyn_cast<NamedDecl>(d))
                if (named->getIdentifier() && named->getName() == "QmlIsSingleton") return true;
        return false;
    }

public:

    // An object that may go while a coroutine reaching it waits: a QObject handed on as such (a page as
    // the context), and the classes of the code the rule holds for (pages, dialogs, tabs, their models),
    // unless marked HALVEX_OUTLIVES_ITS_COROUTINES. The registry's services are declared elsewhere.
    bool isOwner(QualType type) const {
        const CXXRecordDecl* record = type->getAsCXXRecordDecl();
        const CXXRecordDecl* definition = record ? record->getDefinition() : nullptr;
        if (!definition || definition->isLambda()) return false;
        if (definition->getQualifiedNameAsString() == "QObject") return true;
        return !outlivesItsCoroutines(definition) && applies(definition->getLocation());
    }

private:
    CompilerInstance& m_ci;
    const ProjectCode& m_project;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_skipped;
    std::shared_ptr<std::vector<SourceLocation>> m_qmlElements = std::make_shared<std::vector<SourceLocation>>();
    mutable std::map<const FunctionDecl*, bool> m_tells;
};

struct OwnerDiagnostics {
    unsigned use = 0;           // the owner after a wait, unchecked
    unsigned guard = 0;         // a guard dereferenced after a wait, unchecked
    unsigned raw = 0;           // an owner handed over raw, used after a wait unchecked
    unsigned parameter = 0;     // a reference parameter read after a wait
    unsigned member = 0;        // a reference member to another owner used after a wait
    unsigned byReference = 0;   // a coroutine lambda's capture by reference
    unsigned ownerCapture = 0;  // a coroutine lambda's capture of the owner's address
    unsigned toldBehindCheck = 0;  // a failure toast reached after a wait only behind a check of the owner
    unsigned rangeOfOwner = 0;     // a range-for over the owner's container waiting in its body
    unsigned rangeReassigned = 0;  // the same, checked: the container may be reassigned during the wait
    unsigned getterReference = 0;  // a reference a getter returned, taken before a wait and read after
    unsigned closureCapture = 0;   // a capture of a coroutine lambda whose closure may be gone, read after a wait
    unsigned markedPage = 0;       // HALVEX_OUTLIVES_ITS_COROUTINES on a page
    unsigned markedHoldsPage = 0;  // HALVEX_OUTLIVES_ITS_COROUTINES on a class holding a raw owner pointer
};

// The walk's knowledge at one point of a coroutine.
struct State {
    bool dead = false;     // control does not come here
    bool waited = false;   // a co_await came before, on some way here
    std::set<Root> alive;  // what a guard's check showed alive on every way here since its last co_await
    // Local `const bool`s that hold a check made since the last co_await (`const bool shown = self && …`).
    std::map<const VarDecl*, std::set<Root>> checks;
    // References a getter of the owner returned (`const auto& s = state()`), taken since the last co_await
    // on every way here.
    std::set<const VarDecl*> fresh;
    bool allows(Root root) const { return dead || !waited || alive.count(root) > 0; }
    bool afterWait() const { return !dead && waited; }
    bool operator==(const State& o) const {
        return dead == o.dead && waited == o.waited && alive == o.alive && checks == o.checks && fresh == o.fresh;
    }
};

State merged(const State& a, const State& b) {
    if (a.dead) return b;
    if (b.dead) return a;
    if (!a.waited) return b;
    if (!b.waited) return a;
    State s;
    s.waited = true;
    for (Root r : a.alive)
        if (b.alive.count(r)) s.alive.insert(r);
    for (const auto& [var, roots] : a.checks)
        if (auto other = b.checks.find(var); other != b.checks.end() && other->second == roots)
            s.checks.emplace(var, roots);
    for (const VarDecl* var : a.fresh)
        if (b.fresh.count(var)) s.fresh.insert(var);
    return s;
}

State dead() {
    State s;
    s.dead = true;
    return s;
}

// Walks a coroutine's body in the order of its source, knowing after each co_await what a guard's check
// has shown alive since; loops are walked until what reaches their top no longer changes, `break` and
// `continue` carry what they know to where they go.
class OwnerRule {
public:
    // `owner`: the class whose `this` the coroutine may touch after a wait only behind a check (none where
    // it has no `this` or its class outlives its coroutines); `coroutine`: the function whose parameters
    // count (the coroutine's own, or the function a lambda's captures come from).
    OwnerRule(const OwnerScope& scope, const OwnerDiagnostics& ids, DiagnosticsEngine& diagnostics,
              std::set<unsigned>& reported, const CXXRecordDecl* owner, const FunctionDecl* coroutine)
        : m_scope(scope), m_ids(ids), m_diagnostics(diagnostics), m_reported(reported), m_owner(owner) {
        if (!coroutine) return;
        for (const ParmVarDecl* parameter : coroutine->parameters()) {
            const QualType type = parameter->getType();
            if (type->isReferenceType())
                m_referenceParameters.insert(parameter);
            else if (type->isPointerType() && scope.isOwner(type->getPointeeType()))
                m_rawOwners.insert(parameter);
        }
    }

    void run(const CoroutineBodyStmt* body) {
        State state;
        scan(body->getBody(), state);
        for (const auto& [lambda, atEnd] : m_atEnd)
            if (atEnd)
                report(lambda->getBeginLoc(), m_ids.use, "a lambda that runs when the coroutine ends captures `this`");
    }

    // What a pointer value points into (the owner, a copy of it, `&m_x`, an owner handed over raw).
    Root pointerRoot(const Expr* e) {
        for (;;) {
            e = e->IgnoreParens();
            if (const auto* cast = dyn_cast<ImplicitCastExpr>(e)) {
                if (cast->getCastKind() == CK_ArrayToPointerDecay) return lvalueRoot(cast->getSubExpr());
                if (cast->getCastKind() == CK_LValueToRValue) {
                    const auto* ref = dyn_cast<DeclRefExpr>(cast->getSubExpr()->IgnoreParens());
                    return ref ? varRoot(ref->getDecl()) : nullptr;
                }
                e = cast->getSubExpr();
            } else if (const auto* cast = dyn_cast<ExplicitCastExpr>(e)) {
                e = cast->getSubExpr();
            } else {
                break;
            }
        }
        if (isa<CXXThisExpr>(e)) return m_owner ? kThis : nullptr;
        if (const auto* ref = dyn_cast<DeclRefExpr>(e)) return varRoot(ref->getDecl());
        if (const auto* op = dyn_cast<UnaryOperator>(e); op && op->getOpcode() == UO_AddrOf)
            return lvalueRoot(op->getSubExpr());
        if (const VarDecl* guard = guardBehind(e)) return guardRoot(guard);
        if (const auto* call = dyn_cast<CXXOperatorCallExpr>(e); call && call->getOperator() == OO_Arrow && call->getNumArgs() == 1) {
            if (const VarDecl* guard = namedVariableGuard(call->getArg(0))) return guardRoot(guard);
            if (isOptionalArrow(call)) return lvalueRoot(call->getArg(0));
        }
        return nullptr;
    }

    // What an lvalue lies in: the owner's storage (`m_rows`, `*this`, `m_rows[0]`, a reference to them).
    Root lvalueRoot(const Expr* e) {
        for (;;) {
            e = e->IgnoreParens();
            if (const auto* cast = dyn_cast<CastExpr>(e); cast && e->isGLValue() && cast->getSubExpr()->isGLValue())
                e = cast->getSubExpr();
            else
                break;
        }
        if (const auto* member = dyn_cast<MemberExpr>(e)) {
            // A reference member's object lives elsewhere (another owner, when it is one); a static member or a
            // method is no storage.
            if (const Root other = otherOwner(member)) return other;
            if (!isa<FieldDecl>(member->getMemberDecl()) || member->getMemberDecl()->getType()->isReferenceType())
                return nullptr;
            return member->isArrow() ? pointerRoot(member->getBase()) : lvalueRoot(member->getBase());
        }
        if (const auto* op = dyn_cast<UnaryOperator>(e); op && op->getOpcode() == UO_Deref)
            return pointerRoot(op->getSubExpr());
        if (const auto* subscript = dyn_cast<ArraySubscriptExpr>(e)) return pointerRoot(subscript->getBase());
        if (const auto* ref = dyn_cast<DeclRefExpr>(e)) {
            const ValueDecl* decl = ref->getDecl();
            if (const auto* binding = dyn_cast<BindingDecl>(decl)) return varRoot(binding);
            const auto* var = dyn_cast<VarDecl>(decl);
            return var && var->getType()->isReferenceType() ? varRoot(var) : nullptr;
        }
        if (const auto* call = dyn_cast<CXXOperatorCallExpr>(e)) {
            if (call->getOperator() == OO_Star && call->getNumArgs() == 1)
                if (const VarDecl* guard = namedGuard(call->getArg(0))) return guardRoot(guard);
            if (elementAccess(call->getDirectCallee()) && call->getNumArgs() >= 1) return lvalueRoot(call->getArg(0));
            return nullptr;
        }
        if (const auto* call = dyn_cast<CXXMemberCallExpr>(e); call && elementAccess(call->getMethodDecl())) {
            const auto* callee = dyn_cast<MemberExpr>(call->getCallee()->IgnoreParens());
            const Expr* object = call->getImplicitObjectArgument();
            if (!callee || !object) return nullptr;
            return callee->isArrow() ? pointerRoot(object) : lvalueRoot(object);
        }
        if (const auto* call = dyn_cast<CXXMemberCallExpr>(e); call && isGetter(call)) return getterObjectRoot(call);
        return nullptr;
    }

    // A coroutine lambda whose closure may be gone after its first wait (not awaited where it is made):
    // its captures may be read only before.
    void closureMayGo(const LambdaExpr* lambda) {
        m_closure = true;
        for (const LambdaCapture& capture : lambda->captures()) {
            if (capture.capturesThis())
                m_closureThis = true;
            else if (capture.capturesVariable())
                m_closureCaptures.insert(capture.getCapturedVar());
        }
    }

    // The owner a variable stands for: a raw owner parameter, a copy of `this`, a reference or pointer into
    // the owner, a lambda capturing `this`; none for the coroutine's own objects.
    Root varRoot(const ValueDecl* decl) {
        if (const auto* binding = dyn_cast<BindingDecl>(decl)) {
            // A part of a local that holds no pointer or reference is the coroutine's own.
            const QualType type = binding->getType();
            if (!type.isNull() && !type->isPointerType() && !type->isReferenceType() && !type->isRecordType() &&
                !type->isArrayType())
                return nullptr;
            decl = binding->getDecomposedDecl();
        }
        const auto* var = dyn_cast_or_null<VarDecl>(decl);
        if (!var || isGuardType(var->getType())) return nullptr;
        if (const auto* parameter = dyn_cast<ParmVarDecl>(var))
            return m_rawOwners.count(parameter) ? parameter : nullptr;
        if (auto known = m_aliases.find(var); known != m_aliases.end()) return known->second;
        m_aliases[var] = nullptr;
        Root root = nullptr;
        if (auto range = m_ranges.find(var); range != m_ranges.end()) {
            if (var->getType()->isReferenceType())
                root = lvalueRoot(range->second);
            else if (var->getType()->isPointerType())
                root = heldRoot(range->second);  // `for (Page* page : {this, other})`
        } else if (var->getInit() && (var->hasLocalStorage() || var->isInitCapture())) {
            root = initRoot(var->getType(), var->getInit());
        }
        if (auto assigned = m_assigned.find(var); !root && assigned != m_assigned.end()) root = assigned->second;
        m_aliases[var] = root;
        return root;
    }

    // Describes what `decl` is as the owner's alias, for a message.
    std::string describe(const ValueDecl* decl, Root root) {
        const std::string name = "`" + decl->getName().str() + "`";
        if (isa<ParmVarDecl>(decl)) return name + ", an owner handed to the coroutine raw,";
        QualType type = decl->getType();
        if (const auto* binding = dyn_cast<BindingDecl>(decl))
            if (binding->getDecomposedDecl()) type = binding->getDecomposedDecl()->getType();
        const auto* var = dyn_cast<VarDecl>(decl);
        if (var && var->getInit() && lambdaOf(var->getInit()))
            return name + ", a lambda capturing " + (root == kThis ? "`this`" : "the owner") + " made before the wait,";
        if (type->isPointerType()) {
            const Expr* init = var && var->getInit() ? var->getInit()->IgnoreParenCasts() : nullptr;
            if (root == kThis && init && isa<CXXThisExpr>(init)) return name + ", a copy of `this`,";
            return name + ", a pointer into the owner,";
        }
        if (!type->isReferenceType() && (type->isRecordType() || type->isArrayType())) {
            if (var && var->getInit() && makesBind(var->getInit()))
                return name + ", a std::bind of a member function to " + (root == kThis ? "`this`" : "the owner") +
                       " made before the wait,";
            return name + ", a local aggregate holding " + (root == kThis ? "`this`" : "the owner") + ",";
        }
        return name + ", a reference into the owner taken before the wait,";
    }

private:
    template <typename... Args>
    void report(SourceLocation at, unsigned id, const Args&... args) {
        if (m_trial) {
            m_trialHit = true;
            return;
        }
        if (!m_reported.insert(at.getRawEncoding()).second) return;
        auto builder = m_diagnostics.Report(at, id);
        (builder << ... << args);
    }

    // The source text of an expression, for a message.
    std::string sourceOf(const Expr* e) const {
        const SourceManager& sources = m_diagnostics.getSourceManager();
        const StringRef text = Lexer::getSourceText(CharSourceRange::getTokenRange(e->getSourceRange()), sources, LangOptions());
        std::string out = text.str();
        if (out.empty() || out.size() > 48) out = out.substr(0, 45) + "…";
        return "`" + out + "`";
    }

    // An element of a library's container (or an optional's value), reached by reference.
    bool elementAccess(const FunctionDecl* f) const {
        const auto* method = dyn_cast_or_null<CXXMethodDecl>(f);
        if (!method || !method->getReturnType()->isLValueReferenceType()) return false;
        if (m_scope.isProjectCode(method->getParent()->getLocation())) return false;
        if (method->getOverloadedOperator() == OO_Subscript || method->getOverloadedOperator() == OO_Star) return true;
        if (!method->getIdentifier()) return false;
        const StringRef name = method->getName();
        return name == "front" || name == "back" || name == "first" || name == "last" || name == "at" ||
               name == "value" || name == "operator[]";
    }

    // `self.get()`, `self.data()`, `(T*)self`: the guard behind the pointer.
    static const VarDecl* guardBehind(const Expr* e) {
        const auto* call = dyn_cast<CXXMemberCallExpr>(e->IgnoreParenImpCasts());
        if (!call || !call->getMethodDecl() || !call->getImplicitObjectArgument()) return nullptr;
        const CXXMethodDecl* method = call->getMethodDecl();
        const bool access = isa<CXXConversionDecl>(method) ? method->getReturnType()->isPointerType()
                                                           : method->getIdentifier() && (method->getName() == "get" ||
                                                                                         method->getName() == "data");
        return access ? namedVariableGuard(call->getImplicitObjectArgument()) : nullptr;
    }

    static const VarDecl* namedVariableGuard(const Expr* e) {
        const auto* ref = dyn_cast<DeclRefExpr>(e->IgnoreParenImpCasts());
        const auto* var = ref ? dyn_cast<VarDecl>(ref->getDecl()) : nullptr;
        return var && isGuardType(var->getType()) ? var : nullptr;
    }

    // The guard a condition names: `self`, `self.operator bool()`, `(bool)self`.
    static const VarDecl* namedGuard(const Expr* e) {
        e = e->IgnoreParenImpCasts();
        if (const auto* call = dyn_cast<CXXMemberCallExpr>(e))
            if (isa_and_nonnull<CXXConversionDecl>(call->getMethodDecl()) && call->getImplicitObjectArgument())
                e = call->getImplicitObjectArgument()->IgnoreParenImpCasts();
        if (const auto* cast = dyn_cast<ExplicitCastExpr>(e)) return namedGuard(cast->getSubExpr());
        return namedVariableGuard(e);
    }

    // A guard dereferenced: `self->`, `*self`, `self.get()->`.
    static const VarDecl* dereferencedGuard(const Stmt* s) {
        if (const auto* call = dyn_cast<CXXOperatorCallExpr>(s)) {
            if ((call->getOperator() == OO_Arrow || call->getOperator() == OO_Star) && call->getNumArgs() == 1)
                return namedVariableGuard(call->getArg(0));
            return nullptr;
        }
        if (const auto* member = dyn_cast<MemberExpr>(s); member && member->isArrow())
            return guardBehind(member->getBase());
        if (const auto* op = dyn_cast<UnaryOperator>(s); op && op->getOpcode() == UO_Deref)
            return guardBehind(op->getSubExpr());
        return nullptr;
    }

    // What a guard's check shows alive: `this` for one made from `this` (or a copy of such), the owner
    // handed over raw it was made from, else the guard's own object.
    Root guardRoot(const VarDecl* guard) {
        if (isa<ParmVarDecl>(guard)) {
            const CXXRecordDecl* guarded = guardedClass(guard->getType());
            return m_owner && guarded && related(guarded, m_owner) ? kThis : guard;
        }
        if (auto known = m_guards.find(guard); known != m_guards.end()) return known->second;
        m_guards[guard] = guard;
        Root root = guard;
        if (const Expr* first = firstArgument(guard->getInit())) {
            if (const VarDecl* other = namedVariableGuard(first))
                root = guardRoot(other);
            else if (Root r = pointerRoot(first))
                root = r;
        }
        m_guards[guard] = root;
        return root;
    }

    // The first argument a guard is made from: `OwnerGuard self(this)`, `= OwnerGuard(this, m_alive)`.
    static const Expr* firstArgument(const Expr* e) {
        for (int depth = 0; e && depth < 8; ++depth) {
            e = e->IgnoreImplicit()->IgnoreParens();
            if (const auto* construct = dyn_cast<CXXConstructExpr>(e)) {
                if (construct->getNumArgs() < 1) return nullptr;
                const Expr* argument = construct->getArg(0);
                // A copy or move of a temporary guard: look into the temporary.
                if (isGuardType(argument->getType()) && !namedVariableGuard(argument)) {
                    e = argument;
                    continue;
                }
                return argument;
            }
            if (const auto* list = dyn_cast<ParenListExpr>(e)) return list->getNumExprs() ? list->getExpr(0) : nullptr;
            if (const auto* list = dyn_cast<InitListExpr>(e)) return list->getNumInits() ? list->getInit(0) : nullptr;
            if (const auto* cast = dyn_cast<CastExpr>(e))
                e = cast->getSubExpr();
            else if (const auto* call = dyn_cast<CXXUnresolvedConstructExpr>(e))
                return call->getNumArgs() ? call->getArg(0) : nullptr;
            else
                return nullptr;
        }
        return nullptr;
    }

    Root initRoot(QualType type, const Expr* init) {
        if (const LambdaExpr* lambda = lambdaOf(init)) return lambdaRoot(lambda);
        init = init->IgnoreImplicit();
        if (type->isReferenceType()) return lvalueRoot(init);
        if (type->isPointerType()) return pointerRoot(init);
        if ((type->isRecordType() || type->isArrayType()) && !isGuardType(type)) return heldRoot(init);
        return nullptr;
    }

    // What a local aggregate holds of an owner: `this` or a pointer into the owner kept in a struct, pair,
    // tuple, array or initializer list, or bound by std::bind (`std::bind(&Page::refresh, this)`).
    Root heldRoot(const Expr* e, int depth = 0) {
        if (!e || depth > 8) return nullptr;
        e = e->IgnoreImplicit()->IgnoreParens();
        if (const auto* cast = dyn_cast<ExplicitCastExpr>(e)) return heldRoot(cast->getSubExpr(), depth + 1);
        if (isa<CXXThisExpr>(e)) return m_owner ? kThis : nullptr;
        if (const auto* list = dyn_cast<InitListExpr>(e)) {
            for (const Expr* init : list->inits())
                if (Root root = heldElement(init, depth)) return root;
            return nullptr;
        }
        if (const auto* list = dyn_cast<CXXStdInitializerListExpr>(e)) return heldRoot(list->getSubExpr(), depth + 1);
        if (const auto* construct = dyn_cast<CXXConstructExpr>(e)) {
            const CXXConstructorDecl* constructor = construct->getConstructor();
            bool holds = constructor->getParent()->isInStdNamespace() || constructor->isCopyOrMoveConstructor();
            for (const Expr* argument : construct->arguments())
                if (isa<CXXStdInitializerListExpr>(argument->IgnoreImplicit())) holds = true;
            if (!holds) return nullptr;
            for (const Expr* argument : construct->arguments())
                if (Root root = heldElement(argument, depth)) return root;
            return nullptr;
        }
        if (const auto* call = dyn_cast<CallExpr>(e)) {
            const FunctionDecl* f = call->getDirectCallee();
            if (!f || !f->isInStdNamespace() || !f->getIdentifier()) return nullptr;
            const StringRef name = f->getName();
            const bool byReference = name == "ref" || name == "cref" || name == "tie" || name == "forward_as_tuple";
            if (!byReference && name != "make_pair" && name != "make_tuple" && name != "bind" && name != "bind_front" &&
                name != "to_array")
                return nullptr;
            for (const Expr* argument : call->arguments())
                if (Root root = byReference && argument->isGLValue() ? lvalueRoot(argument) : heldElement(argument, depth))
                    return root;
            return nullptr;
        }
        if (const auto* ref = dyn_cast<DeclRefExpr>(e)) return varRoot(ref->getDecl());
        return nullptr;
    }
    Root heldElement(const Expr* element, int depth) {
        const Expr* e = element->IgnoreParens();
        while (const auto* temporary = dyn_cast<MaterializeTemporaryExpr>(e)) e = temporary->getSubExpr()->IgnoreParens();
        if (e->getType()->isPointerType()) return pointerRoot(e);
        return heldRoot(e, depth + 1);
    }
    static bool makesBind(const Expr* e) {
        for (int depth = 0; e && depth < 8; ++depth) {
            e = e->IgnoreImplicit()->IgnoreParens();
            if (const auto* call = dyn_cast<CallExpr>(e)) {
                const FunctionDecl* f = call->getDirectCallee();
                return f && f->isInStdNamespace() && f->getIdentifier() &&
                       (f->getName() == "bind" || f->getName() == "bind_front");
            }
            if (const auto* construct = dyn_cast<CXXConstructExpr>(e); construct && construct->getNumArgs() >= 1)
                e = construct->getArg(0);
            else if (const auto* cast = dyn_cast<CastExpr>(e))
                e = cast->getSubExpr();
            else
                return false;
        }
        return false;
    }

    // `state()`, `self->state()`, `controller.text()`: a member function of a class the rule holds for,
    // returning a const reference, called on the owner (or what lies in it).
    bool isGetter(const CXXMemberCallExpr* call) const {
        const CXXMethodDecl* method = call->getMethodDecl();
        if (!method || method->isStatic() || isa<CXXConversionDecl>(method) || method->isOverloadedOperator()) return false;
        const QualType type = method->getReturnType();
        if (!type->isLValueReferenceType() || !type.getNonReferenceType().isConstQualified()) return false;
        return m_scope.applies(method->getParent()->getLocation());
    }
    Root getterObjectRoot(const CXXMemberCallExpr* call) {
        const auto* callee = dyn_cast<MemberExpr>(call->getCallee()->IgnoreParens());
        const Expr* object = call->getImplicitObjectArgument();
        if (!callee || !object) return nullptr;
        return callee->isArrow() ? pointerRoot(object) : lvalueRoot(object);
    }
    static bool isOptionalArrow(const CXXOperatorCallExpr* call) {
        const auto* method = dyn_cast_or_null<CXXMethodDecl>(call->getDirectCallee());
        return method && method->getParent()->isInStdNamespace() && method->getParent()->getIdentifier() &&
               method->getParent()->getName() == "optional";
    }

    // Whether an lvalue is reached through a getter of the owner (`state().rows`, `*state().entry`, `s.rows`
    // of such a reference).
    bool throughGetter(const Expr* e, int depth = 0) {
        if (!e || depth > 16) return false;
        e = e->IgnoreParens();
        if (const auto* cleanups = dyn_cast<ExprWithCleanups>(e)) return throughGetter(cleanups->getSubExpr(), depth + 1);
        if (const auto* cast = dyn_cast<CastExpr>(e); cast && e->isGLValue() && cast->getSubExpr()->isGLValue())
            return throughGetter(cast->getSubExpr(), depth + 1);
        if (const auto* member = dyn_cast<MemberExpr>(e)) {
            if (!isa<FieldDecl>(member->getMemberDecl()) || member->getMemberDecl()->getType()->isReferenceType())
                return false;
            if (!member->isArrow()) return throughGetter(member->getBase(), depth + 1);
            const auto* arrow = dyn_cast<CXXOperatorCallExpr>(member->getBase()->IgnoreParenImpCasts());
            return arrow && arrow->getOperator() == OO_Arrow && isOptionalArrow(arrow) &&
                   throughGetter(arrow->getArg(0), depth + 1);
        }
        if (const auto* call = dyn_cast<CXXOperatorCallExpr>(e))
            return elementAccess(call->getDirectCallee()) && call->getNumArgs() >= 1 &&
                   throughGetter(call->getArg(0), depth + 1);
        if (const auto* call = dyn_cast<CXXMemberCallExpr>(e)) {
            // Of the owner, or of what it holds or reaches (`m_vm->state()`); not of the coroutine's own value.
            if (isGetter(call)) return !namesLocalState(call->getImplicitObjectArgument());
            const auto* callee = dyn_cast<MemberExpr>(call->getCallee()->IgnoreParens());
            return elementAccess(call->getMethodDecl()) && callee && !callee->isArrow() &&
                   throughGetter(call->getImplicitObjectArgument(), depth + 1);
        }
        if (const auto* ref = dyn_cast<DeclRefExpr>(e)) {
            const auto* var = dyn_cast<VarDecl>(ref->getDecl());
            return var && isGetterReference(var);
        }
        return false;
    }

    // A local reference (or pointer) to what a getter of the owner returned: `const auto& s = state();`.
    bool isGetterReference(const VarDecl* var) {
        if (!var->hasLocalStorage() || isa<ParmVarDecl>(var) || !var->getInit() || var->isInitCapture()) return false;
        const QualType type = var->getType();
        if (!type->isReferenceType() && !type->isPointerType()) return false;
        if (auto known = m_getterReferences.find(var); known != m_getterReferences.end()) return known->second;
        m_getterReferences[var] = false;
        bool result = false;
        if (type->isReferenceType()) {
            result = throughGetter(var->getInit());
        } else if (const auto* address = dyn_cast<UnaryOperator>(var->getInit()->IgnoreParenImpCasts());
                   address && address->getOpcode() == UO_AddrOf) {
            result = throughGetter(address->getSubExpr());
        }
        m_getterReferences[var] = result;
        return result;
    }

    Root lambdaRoot(const LambdaExpr* lambda) {
        for (const LambdaCapture& capture : lambda->captures()) {
            if (capture.capturesThis()) {
                if (m_owner && capture.getCaptureKind() == LCK_This) return kThis;
            } else if (capture.capturesVariable()) {
                if (Root root = varRoot(capture.getCapturedVar())) return root;
            }
        }
        return nullptr;
    }

    // ---- Checks

    // A call of a local lambda that only returns such a condition: `alive()` after
    // `const auto alive = [&] { return self && !self->isDisposed(); };`.
    bool callsCheck(const Expr* e, std::set<Root>* shown, bool whenTrue = true) {
        const auto* call = dyn_cast<CXXOperatorCallExpr>(e->IgnoreParenImpCasts());
        if (!call || call->getOperator() != OO_Call || call->getNumArgs() != 1) return false;
        const auto* ref = dyn_cast<DeclRefExpr>(call->getArg(0)->IgnoreParenImpCasts());
        const auto* var = ref ? dyn_cast<VarDecl>(ref->getDecl()) : nullptr;
        if (!var || !var->hasLocalStorage() || !var->getInit()) return false;
        const LambdaExpr* lambda = lambdaOf(var->getInit());
        if (!lambda) return false;
        const auto* body = dyn_cast<CompoundStmt>(lambda->getBody());
        if (!body || body->size() != 1) return false;
        const auto* ret = dyn_cast<ReturnStmt>(body->body_front());
        std::set<Root> roots;
        if (!ret || !ret->getRetValue()) return false;
        if (!(whenTrue ? aliveWhenTrue(ret->getRetValue(), roots) : aliveWhenFalse(ret->getRetValue(), roots)))
            return false;
        if (shown) shown->insert(roots.begin(), roots.end());
        return true;
    }

    // A condition that is true only while the guards it names hold: `self`, `self && x`, `x && self`.
    bool aliveWhenTrue(const Expr* e, std::set<Root>& shown) {
        e = e->IgnoreParenImpCasts();
        if (const VarDecl* guard = namedGuard(e)) {
            shown.insert(guardRoot(guard));
            return true;
        }
        if (callsCheck(e, &shown)) return true;
        if (const auto* ref = dyn_cast<DeclRefExpr>(e); ref && m_current)
            if (auto check = m_current->checks.find(dyn_cast<VarDecl>(ref->getDecl()));
                check != m_current->checks.end()) {
                shown.insert(check->second.begin(), check->second.end());
                return true;
            }
        if (const auto* op = dyn_cast<UnaryOperator>(e); op && op->getOpcode() == UO_LNot)
            return aliveWhenFalse(op->getSubExpr(), shown);
        if (const auto* op = dyn_cast<BinaryOperator>(e); op && op->getOpcode() == BO_LAnd) {
            const bool left = aliveWhenTrue(op->getLHS(), shown);
            const bool right = aliveWhenTrue(op->getRHS(), shown);
            return left || right;
        }
        return false;
    }
    // A condition that is false only while the guards it names hold: `!self`, `!self || x`, `x || !self`.
    bool aliveWhenFalse(const Expr* e, std::set<Root>& shown) {
        e = e->IgnoreParenImpCasts();
        if (callsCheck(e, &shown, false)) return true;
        if (const auto* op = dyn_cast<UnaryOperator>(e); op && op->getOpcode() == UO_LNot)
            return aliveWhenTrue(op->getSubExpr(), shown);
        if (const auto* op = dyn_cast<BinaryOperator>(e); op && op->getOpcode() == BO_LOr) {
            const bool left = aliveWhenFalse(op->getLHS(), shown);
            const bool right = aliveWhenFalse(op->getRHS(), shown);
            return left || right;
        }
        return false;
    }

    State whenTrue(State s, const Expr* condition) {
        std::set<Root> shown;
        m_current = &s;
        const bool check = condition && aliveWhenTrue(condition, shown);
        m_current = nullptr;
        if (check && s.waited) s.alive.insert(shown.begin(), shown.end());
        return s;
    }
    State whenFalse(State s, const Expr* condition) {
        std::set<Root> shown;
        m_current = &s;
        const bool check = condition && aliveWhenFalse(condition, shown);
        m_current = nullptr;
        if (check && s.waited) s.alive.insert(shown.begin(), shown.end());
        return s;
    }

    // `const bool shown = self && !self->isDisposed();`: `shown` is such a check until the next co_await.
    void noteCheck(const VarDecl* var, State& state) {
        if (!var->getInit() || !var->getType().isConstQualified() || !var->getType()->isBooleanType()) return;
        std::set<Root> shown;
        m_current = &state;
        const bool check = aliveWhenTrue(var->getInit(), shown);
        m_current = nullptr;
        if (check && !state.dead) state.checks[var] = shown;
    }

    // ---- Uses

    void useThis(const Stmt* s, const State& state) {
        if (m_closureThis && state.afterWait()) {
            report(s->getBeginLoc(), m_ids.closureCapture, "`this`");
            return;
        }
        if (!m_owner || state.allows(kThis)) return;
        report(s->getBeginLoc(), m_ids.use,
               state.alive.empty()
                   ? "`this` is used after a co_await"
                   : "`this` is used after a co_await where only a guard of another object was checked");
    }

    void useVariable(const DeclRefExpr* ref, const State& state) {
        if (!state.afterWait()) return;
        const ValueDecl* decl = ref->getDecl();
        if (m_closure && m_closureCaptures.count(decl)) {
            report(ref->getLocation(), m_ids.closureCapture, "`" + decl->getName().str() + "`");
            return;
        }
        const ValueDecl* held = decl;
        if (const auto* binding = dyn_cast<BindingDecl>(decl); binding && binding->getDecomposedDecl())
            held = binding->getDecomposedDecl();
        if (const auto* var = dyn_cast<VarDecl>(held); var && isGetterReference(var) && !state.fresh.count(var)) {
            report(ref->getLocation(), m_ids.getterReference, "`" + decl->getName().str() + "`");
            return;
        }
        if (const auto* parameter = dyn_cast<ParmVarDecl>(decl); parameter && m_referenceParameters.count(parameter)) {
            report(ref->getLocation(), m_ids.parameter, "`" + decl->getName().str() + "`");
            return;
        }
        const Root root = varRoot(decl);
        if (!root || state.allows(root)) return;
        // A lambda kept and used here: what it does here counts.
        if (const auto* var = dyn_cast<VarDecl>(decl); var && var->getInit())
            if (const LambdaExpr* lambda = lambdaOf(var->getInit()); lambda && !touchesWhatMayBeGone(lambda, state))
                return;
        if (m_fieldRoots.count(root))
            report(ref->getLocation(), m_ids.member, "`" + decl->getName().str() + "`");
        else if (root == kThis)
            report(ref->getLocation(), m_ids.use, describe(decl, root) + " is used after a co_await");
        else if (m_rawOwners.count(static_cast<const ParmVarDecl*>(root)))
            report(ref->getLocation(), m_ids.raw, describe(decl, root));
        else
            report(ref->getLocation(), m_ids.guard, "`" + decl->getName().str() + "`");
    }

    // `m_page` of `Page& m_page`, reached from `this`: another owner, checked by a guard made from it.
    Root otherOwner(const MemberExpr* member) {
        const ValueDecl* decl = member->getMemberDecl();
        if (!isa<FieldDecl>(decl) || !decl->getType()->isReferenceType()) return nullptr;
        if (!m_scope.isOwner(decl->getType().getNonReferenceType()) || !reachedFromThis(member->getBase()))
            return nullptr;
        m_fieldRoots.insert(decl);
        return decl;
    }

    void useMember(const MemberExpr* member, const State& state) {
        const Root other = otherOwner(member);
        if (!other || state.allows(other)) return;
        report(member->getMemberLoc(), m_ids.member, "`" + member->getMemberDecl()->getName().str() + "`");
    }

    static bool reachedFromThis(const Expr* e) {
        e = e->IgnoreParenImpCasts();
        if (isa<CXXThisExpr>(e)) return true;
        if (const auto* member = dyn_cast<MemberExpr>(e)) return reachedFromThis(member->getBase());
        return false;
    }

    // ---- The walk

    struct Jumps {
        bool loop = true;          // a loop (`continue` goes to it) or a switch
        State breaks = dead();     // what `break` carries to the statement's end
        State continues = dead();  // what `continue` carries to the loop's next round
        State entry;               // a switch: what reaches each case
    };

    void scanChildren(const Stmt* s, State& state) {
        for (const Stmt* child : s->children())
            if (child) scan(child, state);
    }

    void wait(State& state) {
        if (!state.dead) {
            state.waited = true;
            state.alive.clear();
            state.checks.clear();
            state.fresh.clear();
        }
        // A scope guard's lambda made before a wait runs after it.
        for (auto& entry : m_atEnd) entry.second = true;
    }

    // Runs `round` (which walks one round of a loop from the state at its top and returns what comes back to
    // the top) until the top's state no longer changes.
    template <typename Round>
    void loop(State& state, Round round) {
        const State before = state;
        State top = before;
        for (int i = 0; i < 6; ++i) {
            State back = round(top);
            State next = merged(before, back);
            if (next == top) break;
            top = next;
        }
        state = top;
    }

    void scanLoop(const Stmt* s, State& state) {
        State exit = dead();
        if (const auto* w = dyn_cast<WhileStmt>(s)) {
            loop(state, [&](State at) {
                if (w->getConditionVariableDeclStmt()) scan(w->getConditionVariableDeclStmt(), at);
                scan(w->getCond(), at);
                State body = whenTrue(at, w->getCond());
                m_jumps.push_back({});
                scan(w->getBody(), body);
                const Jumps jumps = m_jumps.back();
                m_jumps.pop_back();
                exit = merged(whenFalse(at, w->getCond()), jumps.breaks);
                return merged(body, jumps.continues);
            });
        } else if (const auto* f = dyn_cast<ForStmt>(s)) {
            if (f->getInit()) scan(f->getInit(), state);
            loop(state, [&](State at) {
                if (f->getConditionVariableDeclStmt()) scan(f->getConditionVariableDeclStmt(), at);
                if (f->getCond()) scan(f->getCond(), at);
                State body = whenTrue(at, f->getCond());
                m_jumps.push_back({});
                scan(f->getBody(), body);
                const Jumps jumps = m_jumps.back();
                m_jumps.pop_back();
                exit = merged(f->getCond() ? whenFalse(at, f->getCond()) : dead(), jumps.breaks);
                State back = merged(body, jumps.continues);
                if (f->getInc()) scan(f->getInc(), back);
                return back;
            });
        } else if (const auto* d = dyn_cast<DoStmt>(s)) {
            loop(state, [&](State at) {
                m_jumps.push_back({});
                scan(d->getBody(), at);
                const Jumps jumps = m_jumps.back();
                m_jumps.pop_back();
                State end = merged(at, jumps.continues);
                scan(d->getCond(), end);
                exit = merged(whenFalse(end, d->getCond()), jumps.breaks);
                return whenTrue(end, d->getCond());
            });
        } else if (const auto* r = dyn_cast<CXXForRangeStmt>(s)) {
            // The range is evaluated once; a reference to its elements is a reference into what it names.
            if (r->getInit()) scan(r->getInit(), state);
            scan(r->getRangeInit(), state);
            if (const VarDecl* element = r->getLoopVariable()) {
                m_ranges[element] = r->getRangeInit();
                m_aliases.erase(element);
            }
            // A range that lies in the owner is stepped through again after each wait of the body.
            const Expr* range = r->getRangeInit();
            const Root inOwner = range && range->isGLValue() && containsWait(r->getBody()) ? lvalueRoot(range) : nullptr;
            bool checked = true;
            loop(state, [&](State at) {
                exit = at;
                scan(r->getLoopVarStmt(), at);
                m_jumps.push_back({});
                scan(r->getBody(), at);
                const Jumps jumps = m_jumps.back();
                m_jumps.pop_back();
                exit = merged(exit, jumps.breaks);
                State back = merged(at, jumps.continues);
                if (inOwner) checked = back.allows(inOwner);
                return back;
            });
            if (inOwner)
                report(range->getBeginLoc(), checked ? m_ids.rangeReassigned : m_ids.rangeOfOwner, sourceOf(range));
        }
        state = exit;
    }

    void scanSwitch(const SwitchStmt* s, State& state) {
        if (s->getInit()) scan(s->getInit(), state);
        if (s->getConditionVariableDeclStmt()) scan(s->getConditionVariableDeclStmt(), state);
        scan(s->getCond(), state);
        Jumps jumps;
        jumps.loop = false;
        jumps.entry = state;
        m_jumps.push_back(jumps);
        State body = dead();
        scan(s->getBody(), body);
        const Jumps done = m_jumps.back();
        m_jumps.pop_back();
        bool hasDefault = false;
        for (const SwitchCase* c = s->getSwitchCaseList(); c; c = c->getNextSwitchCase())
            if (isa<DefaultStmt>(c)) hasDefault = true;
        state = merged(body, done.breaks);
        if (!hasDefault) state = merged(state, done.entry);
    }

    Jumps* innermost(bool loopOnly) {
        for (auto it = m_jumps.rbegin(); it != m_jumps.rend(); ++it)
            if (it->loop || !loopOnly) return &*it;
        return nullptr;
    }

    void scan(const Stmt* s, State& state) {
        if (const auto* suspend = dyn_cast<CoroutineSuspendExpr>(s)) {
            // The operand is evaluated before the wait.
            const Expr* operand = nullptr;
            if (const auto* await = dyn_cast<CoawaitExpr>(suspend))
                operand = await->getOperand();
            else if (const auto* yield = dyn_cast<CoyieldExpr>(suspend))
                operand = yield->getOperand();
            if (operand) scan(operand, state);
            wait(state);
            return;
        }
        if (const auto* suspend = dyn_cast<DependentCoawaitExpr>(s)) {
            scan(suspend->getOperand(), state);
            wait(state);
            return;
        }
        if (const auto* ret = dyn_cast<CoreturnStmt>(s)) {
            // Not its promise's call, which holds the operand again.
            if (ret->getOperand()) scan(ret->getOperand(), state);
            state = dead();
            return;
        }
        if (isa<ReturnStmt>(s) || isa<CXXThrowExpr>(s)) {
            scanChildren(s, state);
            state = dead();
            return;
        }
        if (isa<BreakStmt>(s) || isa<ContinueStmt>(s)) {
            const bool isBreak = isa<BreakStmt>(s);
            if (Jumps* target = innermost(!isBreak)) {
                State& carried = isBreak ? target->breaks : target->continues;
                carried = merged(carried, state);
            }
            state = dead();
            return;
        }
        if (isa<CaseStmt>(s) || isa<DefaultStmt>(s)) {
            if (Jumps* target = innermost(false); target && !target->loop) state = merged(state, target->entry);
            if (const auto* c = dyn_cast<CaseStmt>(s))
                scan(c->getSubStmt(), state);
            else
                scan(cast<DefaultStmt>(s)->getSubStmt(), state);
            return;
        }
        if (const auto* sw = dyn_cast<SwitchStmt>(s)) {
            scanSwitch(sw, state);
            return;
        }
        if (const auto* declaration = dyn_cast<DeclStmt>(s)) {
            scanChildren(s, state);
            for (const Decl* d : declaration->decls())
                if (const auto* var = dyn_cast<VarDecl>(d)) {
                    noteCheck(var, state);
                    if (!state.dead && isGetterReference(var)) state.fresh.insert(var);
                }
            return;
        }
        if (isa<CXXThisExpr>(s)) {
            useThis(s, state);
            return;
        }
        if (const auto* ref = dyn_cast<DeclRefExpr>(s)) {
            useVariable(ref, state);
            return;
        }
        if (const VarDecl* guard = dereferencedGuard(s)) {
            if (!state.allows(guardRoot(guard)))
                report(s->getBeginLoc(), m_ids.guard, "`" + guard->getName().str() + "`");
            scanChildren(s, state);
            return;
        }
        if (const auto* member = dyn_cast<MemberExpr>(s)) useMember(member, state);
        if (const auto* lambda = dyn_cast<LambdaExpr>(s)) {
            // Its captures are made now: a coroutine lambda's are uses here; another lambda's copy of `this` or
            // of a pointer is not, its body is walked as if it ran now (and again where it is called, when kept).
            const bool coroutine = isCoroutine(lambda->getCallOperator());
            auto init = lambda->capture_init_begin();
            for (auto capture = lambda->capture_begin(); capture != lambda->capture_end(); ++capture, ++init) {
                const bool initCapture = capture->capturesVariable() && capture->getCapturedVar()->isInitCapture();
                if (*init && (coroutine || initCapture)) scan(*init, state);
            }
            if (coroutine) return;
            if (m_inScopeGuard && m_owner && capturesThis(lambda)) m_atEnd.emplace_back(lambda, false);
            walkBody(lambda, state);
            return;
        }
        if (const auto* call = dyn_cast<CallExpr>(s)) {
            const FunctionDecl* callee = call->getDirectCallee();
            if (callee && callee->getIdentifier() && callee->getName() == "qScopeGuard") {
                const bool outer = m_inScopeGuard;
                m_inScopeGuard = true;
                scanChildren(s, state);
                m_inScopeGuard = outer;
                return;
            }
            // A failure told only while the owner exists.
            if (!m_trial && state.afterWait() && !state.alive.empty()) {
                const auto* member = dyn_cast<CXXMemberCallExpr>(call);
                if (member && isFailureToast(member))
                    report(call->getBeginLoc(), m_ids.toldBehindCheck,
                           "`" + member->getMethodDecl()->getName().str() + "`, a failure toast,");
                else if (callee && m_scope.tellsFailure(callee, call->getBeginLoc()))
                    report(call->getBeginLoc(), m_ids.toldBehindCheck,
                           "`" + callee->getNameAsString() + "`, which tells a failure,");
            }
            // A check through a local lambda reads only guards.
            if (callsCheck(call, nullptr)) return;
        }
        if (const auto* branch = dyn_cast<IfStmt>(s)) {
            if (branch->getInit()) scan(branch->getInit(), state);
            if (branch->getConditionVariableDeclStmt()) scan(branch->getConditionVariableDeclStmt(), state);
            const Expr* condition = branch->getCond();
            if (condition) scan(condition, state);
            State inThen = whenTrue(state, condition);
            State inElse = whenFalse(state, condition);
            scan(branch->getThen(), inThen);
            if (branch->getElse()) scan(branch->getElse(), inElse);
            state = merged(inThen, inElse);
            return;
        }
        // The right operand of an assignment is evaluated first.
        if (const auto* op = dyn_cast<BinaryOperator>(s); op && op->isAssignmentOp()) {
            scan(op->getRHS(), state);
            noteAssignment(op->getLHS(), op->getRHS());
            scan(op->getLHS(), state);
            return;
        }
        if (const auto* op = dyn_cast<CXXOperatorCallExpr>(s); op && op->isAssignmentOp() && op->getNumArgs() == 2) {
            scan(op->getArg(1), state);
            scan(op->getArg(0), state);
            return;
        }
        if (const auto* op = dyn_cast<BinaryOperator>(s);
            op && (op->getOpcode() == BO_LAnd || op->getOpcode() == BO_LOr)) {
            scan(op->getLHS(), state);
            State right = op->getOpcode() == BO_LAnd ? whenTrue(state, op->getLHS()) : whenFalse(state, op->getLHS());
            scan(op->getRHS(), right);
            state = merged(state, right);
            return;
        }
        if (const auto* choice = dyn_cast<ConditionalOperator>(s)) {
            scan(choice->getCond(), state);
            State yes = whenTrue(state, choice->getCond());
            State no = whenFalse(state, choice->getCond());
            scan(choice->getTrueExpr(), yes);
            scan(choice->getFalseExpr(), no);
            state = merged(yes, no);
            return;
        }
        if (const auto* attempt = dyn_cast<CXXTryStmt>(s)) {
            // A handler starts after any wait of the block, or before all of them.
            State handlerStart = state;
            if (containsWait(attempt->getTryBlock()) && !state.dead) {
                handlerStart.waited = true;
                handlerStart.alive.clear();
            }
            scan(attempt->getTryBlock(), state);
            State after = state;
            for (unsigned i = 0; i < attempt->getNumHandlers(); ++i) {
                State inHandler = handlerStart;
                scan(attempt->getHandler(i)->getHandlerBlock(), inHandler);
                after = merged(after, inHandler);
            }
            state = after;
            return;
        }
        if (isa<WhileStmt>(s) || isa<ForStmt>(s) || isa<DoStmt>(s) || isa<CXXForRangeStmt>(s)) {
            scanLoop(s, state);
            return;
        }
        scanChildren(s, state);
    }

    // Walks a lambda's body from `state`, as if it ran there; none of its jumps leave it.
    void walkBody(const LambdaExpr* lambda, const State& state) {
        State inside = state;
        std::vector<Jumps> outer;
        outer.swap(m_jumps);
        scan(lambda->getBody(), inside);
        outer.swap(m_jumps);
    }

    // Whether a lambda kept in a variable would touch what may be gone if it ran here.
    bool touchesWhatMayBeGone(const LambdaExpr* lambda, const State& state) {
        if (m_trial > 2) return true;
        ++m_trial;
        const bool outerHit = m_trialHit;
        m_trialHit = false;
        const auto atEnd = m_atEnd;
        walkBody(lambda, state);
        m_atEnd = atEnd;
        const bool hit = m_trialHit;
        m_trialHit = outerHit;
        --m_trial;
        return hit;
    }

    // `me = this;`: `me` stands for the owner from here on.
    void noteAssignment(const Expr* target, const Expr* value) {
        const auto* ref = dyn_cast<DeclRefExpr>(target->IgnoreParenImpCasts());
        const auto* var = ref ? dyn_cast<VarDecl>(ref->getDecl()) : nullptr;
        if (!var || !var->hasLocalStorage() || isa<ParmVarDecl>(var) || !var->getType()->isPointerType()) return;
        if (Root root = pointerRoot(value)) {
            m_assigned[var] = root;
            m_aliases.erase(var);
        }
    }

    static bool capturesThis(const LambdaExpr* lambda) {
        for (const LambdaCapture& capture : lambda->captures())
            if (capture.capturesThis()) return true;
        return false;
    }

    const OwnerScope& m_scope;
    const OwnerDiagnostics& m_ids;
    DiagnosticsEngine& m_diagnostics;
    std::set<unsigned>& m_reported;
    const CXXRecordDecl* m_owner;
    const State* m_current = nullptr;  // the state conditions are read in, for the checks kept in bools
    int m_trial = 0;                   // walking a kept lambda's body to see whether it may run here
    bool m_trialHit = false;
    std::set<Root> m_fieldRoots;  // reference members to other owners
    std::set<const ParmVarDecl*> m_referenceParameters;
    std::set<const ParmVarDecl*> m_rawOwners;
    std::map<const VarDecl*, Root> m_aliases;
    std::map<const VarDecl*, Root> m_guards;
    std::map<const VarDecl*, Root> m_assigned;
    std::map<const VarDecl*, const Expr*> m_ranges;
    std::vector<Jumps> m_jumps;
    bool m_inScopeGuard = false;
    std::vector<std::pair<const LambdaExpr*, bool>> m_atEnd;
    std::map<const VarDecl*, bool> m_getterReferences;
    bool m_closure = false;  // a coroutine lambda whose closure may be gone after its first wait
    bool m_closureThis = false;
    std::set<const ValueDecl*> m_closureCaptures;
};

class OwnerVisitor : public RecursiveASTVisitor<OwnerVisitor> {
public:
    OwnerVisitor(CompilerInstance& ci, const ProjectCode& project, std::vector<std::string> paths,
                 std::vector<std::string> skipped)
        : m_ci(ci), m_scope(ci, project, std::move(paths), std::move(skipped)) {
        auto& d = ci.getDiagnostics();
        m_ids.use = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0, when its owner may be gone: make `const OwnerGuard self(this)` (core/owner_guard.h) before the "
            "wait and check it (`if (!self) co_return`) before touching the owner. What must happen also when "
            "the owner is gone (a write, its toast) takes its services and the toast context before the first wait");
        m_ids.guard = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "the guard %0 is dereferenced after a co_await without a check, when its owner may be gone (the guard "
            "is null then): check it (`if (!self) co_return`) before reaching the owner through it");
        m_ids.raw = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0 is used after a co_await, when it may be gone: take it as `OwnerGuard<T>` (core/owner_guard.h) or "
            "make one of it before the first wait, and check it before reaching the owner (a class whose objects "
            "outlive their coroutines is marked HALVEX_OUTLIVES_ITS_COROUTINES, with the reason)");
        m_ids.parameter = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0, a reference parameter of a coroutine, is read after a co_await, when what it refers to (the "
            "caller's temporary or local) may be gone: take it by value (a service by pointer)");
        m_ids.member =
            d.getCustomDiagID(DiagnosticsEngine::Error,
                              "%0 refers to another owner, which may be gone when this one is not: make an OwnerGuard "
                              "(core/owner_guard.h) of it before the wait and check it before reaching it");
        m_ids.byReference = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "a coroutine lambda captures %0 by reference, which may be gone when it resumes: capture a copy, a "
            "pointer to a service, or an OwnerGuard of the owner (core/owner_guard.h), or pass them as arguments");
        m_ids.ownerCapture = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "a coroutine lambda captures %0, which may be gone when it resumes: capture `this` (whose uses the "
            "check follows) or an OwnerGuard of it (core/owner_guard.h), a copy of the member, or a pointer to a "
            "registry service");
        m_ids.toldBehindCheck = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0 after a co_await is reached only behind a check of its owner, so the failure is told to nobody when "
            "the owner may be gone: take `const ToastRef toasts(toast())` and `const QPointer<QObject> where = "
            "context()` before the first wait and tell it through them on every way, outside the check "
            "(`toasts->logError(where, …)`): the toast service shows it in the shell when the page has gone");
        m_ids.rangeOfOwner = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "a range-for over %0, which lies in its owner, waits in its body: the loop steps through it again after "
            "the co_await, when its owner may be gone: iterate a copy taken before the loop "
            "(`const auto rows = m_rows`)");
        m_ids.rangeReassigned = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "a range-for over %0, which lies in its owner, waits in its body: a check of the owner does not keep the "
            "loop's iterators valid, the owner may replace it during the co_await and what they point into may be "
            "gone: iterate a copy taken before the loop (`const auto rows = m_rows`)");
        m_ids.getterReference = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0, a reference that a getter of the owner returned before the co_await (`const auto& s = state()`), "
            "is read after it: what it refers to may be gone or replaced meanwhile (the state is replaced on every "
            "change), also while the owner exists: take a copy (`const auto s = state()`) or call the getter again "
            "after the check");
        m_ids.closureCapture = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0, a capture of a coroutine lambda that is not awaited where it is made, is read after a co_await, when "
            "the lambda's closure (which holds its captures) may be gone: pass it to the lambda as a by-value "
            "parameter (`[](T x) -> QCoro::Task<> {…}(x)`), or co_await the lambda's call where it is made");
        m_ids.markedPage = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0, which goes with its view and may be gone when its coroutines resume: HALVEX_OUTLIVES_ITS_COROUTINES "
            "marks only what outlives them (a service made once by the registry, a coroutine's own state), guard the "
            "page's coroutines with an OwnerGuard (core/owner_guard.h) instead");
        m_ids.markedHoldsPage = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0, marked HALVEX_OUTLIVES_ITS_COROUTINES, holds a raw pointer or reference to an owner, which may be "
            "gone while it lives: hold an OwnerGuard (core/owner_guard.h) or a QPointer of it and check it after each "
            "wait");
    }

    bool shouldVisitTemplateInstantiations() const { return true; }
    bool shouldVisitLambdaBodies() const { return true; }

    bool VisitFunctionDecl(FunctionDecl* f) {
        const auto* method = dyn_cast<CXXMethodDecl>(f);
        if (method && method->getParent()->isLambda()) return true;
        if (!isCoroutine(f) || !m_scope.applies(f->getLocation())) return true;
        const CXXRecordDecl* owner = nullptr;
        if (method && !method->isStatic() && !outlivesItsCoroutines(method->getParent())) owner = method->getParent();
        OwnerRule(m_scope, m_ids, m_ci.getDiagnostics(), m_reported, owner, f)
            .run(cast<CoroutineBodyStmt>(f->getBody()));
        return true;
    }

    bool VisitLambdaExpr(LambdaExpr* lambda) {
        const CXXMethodDecl* call = lambda->getCallOperator();
        if (!isCoroutine(call) || !m_scope.applies(lambda->getBeginLoc())) return true;
        const auto* enclosing =
            dyn_cast_or_null<CXXMethodDecl>(lambda->getLambdaClass()->getParent()->getNonClosureAncestor());
        const CXXRecordDecl* enclosingOwner =
            enclosing && !enclosing->isStatic() && !outlivesItsCoroutines(enclosing->getParent())
                ? enclosing->getParent()
                : nullptr;
        // The captures are made in the function around the lambda.
        OwnerRule around(m_scope, m_ids, m_ci.getDiagnostics(), m_reported, enclosingOwner,
                         dyn_cast_or_null<FunctionDecl>(lambda->getLambdaClass()->getParent()));
        bool capturesThis = false;
        for (const LambdaCapture& capture : lambda->captures()) {
            if (capture.capturesThis()) {
                capturesThis = capture.getCaptureKind() == LCK_This;
                continue;
            }
            if (!capture.capturesVariable()) continue;
            const VarDecl* var = capture.getCapturedVar();
            const std::string name = "`" + var->getName().str() + "`";
            if (capture.getCaptureKind() == LCK_ByRef || var->getType()->isReferenceType()) {
                report(capture.getLocation(), m_ids.byReference, name);
                continue;
            }
            Root root = nullptr;
            if (var->isInitCapture() && var->getInit() && var->getType()->isPointerType())
                root = around.pointerRoot(var->getInit()->IgnoreImplicit());
            else if (!var->isInitCapture() && var->getType()->isPointerType())
                root = around.varRoot(var);
            if (!root) continue;
            const Expr* init = var->isInitCapture() && var->getInit() ? var->getInit()->IgnoreParenCasts() : nullptr;
            std::string what = name + ", ";
            if (root != kThis)
                what += "a pointer to an owner";
            else if (init && isa<CXXThisExpr>(init))
                what += "a copy of `this`";
            else
                what += "a pointer into its owner";
            report(capture.getLocation(), m_ids.ownerCapture, what);
        }
        const CXXRecordDecl* owner = capturesThis ? enclosingOwner : nullptr;
        OwnerRule rule(m_scope, m_ids, m_ci.getDiagnostics(), m_reported, owner, call);
        if (!m_held.count(lambda)) rule.closureMayGo(lambda);
        rule.run(cast<CoroutineBodyStmt>(call->getBody()));
        return true;
    }

    // HALVEX_OUTLIVES_ITS_COROUTINES only on what outlives the coroutines: no page, nothing holding one raw.
    bool VisitCXXRecordDecl(CXXRecordDecl* record) {
        if (!record->isThisDeclarationADefinition() || record->isLambda() || !outlivesItsCoroutines(record) ||
            !m_scope.applies(record->getLocation()))
            return true;
        SourceLocation mark = record->getLocation();
        for (const auto* note : record->specific_attrs<AnnotateAttr>())
            if (note->getAnnotation() == "halvex-outlives-its-coroutines") mark = note->getLocation();
        mark = m_ci.getSourceManager().getExpansionLoc(mark);
        const std::string name = "`" + record->getNameAsString() + "`";
        if (m_scope.isPage(record)) {
            std::string kind = "a class that a QML view makes";
            if (isOrDerivesFrom(record, "StateViewModelBase")) kind = "a view model";
            else if (isOrDerivesFrom(record, "QQuickItem")) kind = "a Qt Quick item";
            report(mark, m_ids.markedPage, name + " is a page (" + kind + ")");
            return true;
        }
        std::string held;
        if (holdsRawOwner(record, "", held, 0)) report(mark, m_ids.markedHoldsPage, name + " (in `" + held + "`)");
        return true;
    }

    void addHeld(const std::set<const LambdaExpr*>& held) { m_held.insert(held.begin(), held.end()); }
    std::shared_ptr<std::vector<SourceLocation>> qmlElements() const { return m_scope.qmlElements(); }

private:
    void report(SourceLocation at, unsigned id, const std::string& what) {
        if (!m_reported.insert(at.getRawEncoding()).second) return;
        m_ci.getDiagnostics().Report(at, id) << what;
    }

    // A field (of the class, or of a struct it holds) pointing at an owner.
    bool holdsRawOwner(const CXXRecordDecl* record, const std::string& path, std::string& held, int depth) const {
        record = record ? record->getDefinition() : nullptr;
        if (!record || depth > 3) return false;
        for (const FieldDecl* field : record->fields()) {
            const QualType type = field->getType();
            const std::string name = path + field->getNameAsString();
            if (type->isPointerType() || type->isReferenceType()) {
                const QualType pointee = type->getPointeeType();
                const CXXRecordDecl* target = pointee->getAsCXXRecordDecl();
                if (m_scope.isOwner(pointee) || m_scope.isPage(target)) {
                    held = name;
                    return true;
                }
            } else if (const CXXRecordDecl* inner = type->getAsCXXRecordDecl();
                       inner && !inner->isInStdNamespace() && m_scope.isProjectCode(inner->getLocation())) {
                if (holdsRawOwner(inner, name + ".", held, depth + 1)) return true;
            }
        }
        return false;
    }

    CompilerInstance& m_ci;
    OwnerScope m_scope;
    OwnerDiagnostics m_ids;
    std::set<unsigned> m_reported;
    std::set<const LambdaExpr*> m_held;
};

// The coroutine lambdas whose closure outlives their coroutine: one made in the operand of a co_await (a
// temporary lives to the end of its full expression, past the wait), or kept in a local variable whose every
// use lies in the operand of a co_await (called there, or handed to what is awaited). Any other (a call whose task is dropped, one handed to QTimer::singleShot, a
// connection or a std::function) may lose its closure, and with it its captures, at its first wait.
class HeldLambdas : public RecursiveASTVisitor<HeldLambdas> {
public:
    bool shouldVisitTemplateInstantiations() const { return true; }
    bool shouldVisitLambdaBodies() const { return true; }

    bool VisitCoawaitExpr(CoawaitExpr* e) {
        awaited(e->getOperand());
        return true;
    }
    bool VisitDependentCoawaitExpr(DependentCoawaitExpr* e) {
        awaited(e->getOperand());
        return true;
    }
    bool VisitVarDecl(VarDecl* var) {
        if (var->hasLocalStorage() && !isa<ParmVarDecl>(var) && var->getInit())
            if (const LambdaExpr* lambda = lambdaOf(var->getInit())) m_kept[var] = lambda;
        return true;
    }
    bool VisitDeclRefExpr(DeclRefExpr* ref) {
        if (const auto* var = dyn_cast<VarDecl>(ref->getDecl()); var && m_kept.count(var)) m_uses[var].push_back(ref);
        return true;
    }

    std::set<const LambdaExpr*> held() const {
        std::set<const LambdaExpr*> out = m_held;
        for (const auto& [var, lambda] : m_kept) {
            bool awaitedOnly = true;
            if (auto uses = m_uses.find(var); uses != m_uses.end())
                for (const DeclRefExpr* use : uses->second)
                    if (!m_awaitedUses.count(use)) awaitedOnly = false;
            if (awaitedOnly) out.insert(lambda);
        }
        return out;
    }

private:
    void awaited(const Stmt* s) {
        if (!s) return;
        if (const auto* lambda = dyn_cast<LambdaExpr>(s)) {
            m_held.insert(lambda);
            return;
        }
        if (const auto* ref = dyn_cast<DeclRefExpr>(s)) m_awaitedUses.insert(ref);
        for (const Stmt* child : s->children()) awaited(child);
    }

    std::set<const LambdaExpr*> m_held;
    std::set<const DeclRefExpr*> m_awaitedUses;
    std::map<const VarDecl*, const LambdaExpr*> m_kept;
    std::map<const VarDecl*, std::vector<const DeclRefExpr*>> m_uses;
};

// Notes where QML_ELEMENT and QML_NAMED_ELEMENT stand: outside moc they expand to nothing.
class QmlElementMarks : public PPCallbacks {
public:
    QmlElementMarks(const SourceManager& sources, std::shared_ptr<std::vector<SourceLocation>> marks)
        : m_sources(sources), m_marks(std::move(marks)) {}
    void MacroExpands(const Token& name, const MacroDefinition&, SourceRange range, const MacroArgs*) override {
        const IdentifierInfo* id = name.getIdentifierInfo();
        if (!id || (id->getName() != "QML_ELEMENT" && id->getName() != "QML_NAMED_ELEMENT")) return;
        m_marks->push_back(m_sources.getExpansionLoc(range.getBegin()));
    }

private:
    const SourceManager& m_sources;
    std::shared_ptr<std::vector<SourceLocation>> m_marks;
};

// Looks at each declaration as it is parsed (a precompiled header's when it is built, not when it is read
// back) and at each template instantiation, which reaches the consumer as a top-level declaration of its
// own. Those outside the project are passed over: not ours to mend, and walking them is most of the time.
class ReturnConsumer : public ASTConsumer {
public:
    ReturnConsumer(CompilerInstance& ci, std::vector<std::string> ownerPaths, std::vector<std::string> skipped)
        : m_project(ci), m_visitor(ci, m_project), m_owners(ci, m_project, std::move(ownerPaths), std::move(skipped)) {}
    bool HandleTopLevelDecl(DeclGroupRef group) override {
        for (Decl* decl : group)
            if (m_project.contains(decl->getLocation())) {
                m_visitor.TraverseDecl(decl);
                HeldLambdas held;
                held.TraverseDecl(decl);
                m_owners.addHeld(held.held());
                m_owners.TraverseDecl(decl);
            }
        return true;
    }

    std::shared_ptr<std::vector<SourceLocation>> qmlElements() const { return m_owners.qmlElements(); }

private:
    ProjectCode m_project;
    ReturnVisitor m_visitor;
    OwnerVisitor m_owners;
};

class ReturnCheckAction : public PluginASTAction {
protected:
    std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance& ci, llvm::StringRef) override {
        auto consumer = std::make_unique<ReturnConsumer>(ci, m_ownerPaths, m_skipped);
        ci.getPreprocessor().addPPCallbacks(
            std::make_unique<QmlElementMarks>(ci.getSourceManager(), consumer->qmlElements()));
        return consumer;
    }
    bool ParseArgs(const CompilerInstance&, const std::vector<std::string>& args) override {
        for (const std::string& arg : args)
            if (arg.rfind("owner=", 0) == 0) m_ownerPaths.push_back(arg.substr(6));
            else if (arg.rfind("skip=", 0) == 0) m_skipped.push_back(arg.substr(5));
        return true;
    }
    // Runs in every compilation, before the code is generated.
    ActionType getActionType() override { return AddBeforeMainAction; }

private:
    std::vector<std::string> m_ownerPaths;
    std::vector<std::string> m_skipped;
};

}  // namespace

static FrontendPluginRegistry::Add<ReturnCheckAction> registration("coroutine-return-check",
                                                                   "rejects co_return that moves from an lvalue, and coroutines that outlive their owner");
