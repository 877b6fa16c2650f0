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
// owner=<part>`, but not those ending in one given as `skip=<end>`) ties a coroutine's work to its owner's life (halvex::OwnerGuard): a
// coroutine lambda captures nothing by reference, and a coroutine member (or a coroutine lambda capturing
// `this`) uses `this` after a co_await only where a check of an OwnerGuard stands between. See
// OwnerRule below for what counts as a check.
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
#include <clang/Lex/Preprocessor.h>
#include <llvm/Support/Path.h>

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

bool isGuardType(QualType type) {
    const auto* record = type.getNonReferenceType()->getAsCXXRecordDecl();
    return record && record->getIdentifier() && record->getName() == "OwnerGuard";
}

// The guard a condition names: `self`, `self.operator bool()`, `(bool)self`.
bool namesGuard(const Expr* e) {
    e = e->IgnoreParenImpCasts();
    if (const auto* call = dyn_cast<CXXMemberCallExpr>(e))
        if (isa_and_nonnull<CXXConversionDecl>(call->getMethodDecl())) e = call->getImplicitObjectArgument()->IgnoreParenImpCasts();
    if (const auto* cast = dyn_cast<ExplicitCastExpr>(e)) return namesGuard(cast->getSubExpr());
    const auto* ref = dyn_cast<DeclRefExpr>(e);
    return ref && isa<VarDecl>(ref->getDecl()) && isGuardType(ref->getDecl()->getType());
}

const Expr* negated(const Expr* e) {
    const auto* op = dyn_cast<UnaryOperator>(e->IgnoreParenImpCasts());
    return op && op->getOpcode() == UO_LNot ? op->getSubExpr() : nullptr;
}

bool aliveWhenFalse(const Expr* e);
bool aliveWhenTrue(const Expr* e);

// A call of a local lambda that only returns such a condition: `alive()` after
// `const auto alive = [&] { return self && !self->isDisposed(); };`.
bool callsCheck(const Expr* e) {
    const auto* call = dyn_cast<CXXOperatorCallExpr>(e);
    if (!call || call->getOperator() != OO_Call || call->getNumArgs() != 1) return false;
    const auto* ref = dyn_cast<DeclRefExpr>(call->getArg(0)->IgnoreParenImpCasts());
    const auto* var = ref ? dyn_cast<VarDecl>(ref->getDecl()) : nullptr;
    if (!var || !var->hasLocalStorage() || !var->getInit()) return false;
    const Expr* init = var->getInit()->IgnoreParenImpCasts();
    if (const auto* construct = dyn_cast<CXXConstructExpr>(init); construct && construct->getNumArgs() == 1)
        init = construct->getArg(0)->IgnoreParenImpCasts();
    const auto* lambda = dyn_cast<LambdaExpr>(init);
    if (!lambda) return false;
    const auto* body = dyn_cast<CompoundStmt>(lambda->getBody());
    if (!body || body->size() != 1) return false;
    const auto* ret = dyn_cast<ReturnStmt>(body->body_front());
    return ret && ret->getRetValue() && aliveWhenTrue(ret->getRetValue());
}

// A condition that is true only while the owner lives: `self`, `self && x`, `x && self`.
bool aliveWhenTrue(const Expr* e) {
    e = e->IgnoreParenImpCasts();
    if (namesGuard(e) || callsCheck(e)) return true;
    if (const Expr* inner = negated(e)) return aliveWhenFalse(inner);
    if (const auto* op = dyn_cast<BinaryOperator>(e))
        if (op->getOpcode() == BO_LAnd) return aliveWhenTrue(op->getLHS()) || aliveWhenTrue(op->getRHS());
    return false;
}
// A condition that is false only while the owner lives: `!self`, `!self || x`, `x || !self`.
bool aliveWhenFalse(const Expr* e) {
    e = e->IgnoreParenImpCasts();
    if (const Expr* inner = negated(e)) return aliveWhenTrue(inner);
    if (const auto* op = dyn_cast<BinaryOperator>(e))
        if (op->getOpcode() == BO_LOr) return aliveWhenFalse(op->getLHS()) || aliveWhenFalse(op->getRHS());
    return false;
}

// Whether control never leaves the statement at its end: it co_returns, returns or throws.
bool exits(const Stmt* s) {
    if (!s) return false;
    if (const auto* e = dyn_cast<Expr>(s)) s = e->IgnoreImplicit();
    if (isa<CoreturnStmt>(s) || isa<ReturnStmt>(s) || isa<CXXThrowExpr>(s)) return true;
    if (const auto* block = dyn_cast<CompoundStmt>(s)) return !block->body_empty() && exits(block->body_back());
    if (const auto* branch = dyn_cast<IfStmt>(s)) return branch->getElse() && exits(branch->getThen()) && exits(branch->getElse());
    return false;
}

bool capturesThis(const LambdaExpr* lambda) {
    for (const LambdaCapture& capture : lambda->captures())
        if (capture.capturesThis()) return true;
    return false;
}

// A service's implementation (FooServiceImpl), made once by the service registry, lives until the program
// ends: its coroutines outlive no owner.
// So does a class marked HALVEX_OUTLIVES_ITS_COROUTINES (core/owner_guard.h), such as a coroutine's own state.
bool isRegistryService(const CXXRecordDecl* record) {
    if (!record) return false;
    if (const CXXRecordDecl* definition = record->getDefinition())
        for (const auto* note : definition->specific_attrs<AnnotateAttr>())
            if (note->getAnnotation() == "halvex-outlives-its-coroutines") return true;
    return record->getIdentifier() && record->getName().endswith("Impl");
}

bool isCoroutine(const FunctionDecl* f) { return f && f->getBody() && isa<CoroutineBodyStmt>(f->getBody()); }

// Walks a coroutine's body in the order of its source, knowing whether a co_await came since the last
// check of a guard; loops are walked twice, so that a wait at the end of the body reaches its top.
class OwnerRule {
public:
    OwnerRule(DiagnosticsEngine& diagnostics, unsigned diagnostic, std::set<unsigned>& reported)
        : m_diagnostics(diagnostics), m_diagnostic(diagnostic), m_reported(reported) {}

    void run(const CoroutineBodyStmt* body) {
        bool waited = false;
        scan(body->getBody(), waited);
        for (const auto& [lambda, atEnd] : m_atEnd)
            if (atEnd) report(lambda->getBeginLoc(), "a lambda that runs when the coroutine ends captures `this`");
    }

private:
    void report(SourceLocation at, const char* what) {
        if (!m_reported.insert(at.getRawEncoding()).second) return;
        m_diagnostics.Report(at, m_diagnostic) << what;
    }

    void scanChildren(const Stmt* s, bool& waited) {
        for (const Stmt* child : s->children())
            if (child) scan(child, waited);
    }

    void scanLoop(const Stmt* s, bool& waited) {
        const bool before = waited;
        scanChildren(s, waited);
        if (waited && !before) scanChildren(s, waited);
    }

    void scan(const Stmt* s, bool& waited) {
        if (const auto* wait = dyn_cast<CoroutineSuspendExpr>(s)) {
            // The operand is evaluated before the wait.
            const Expr* operand = nullptr;
            if (const auto* await = dyn_cast<CoawaitExpr>(wait)) operand = await->getOperand();
            else if (const auto* yield = dyn_cast<CoyieldExpr>(wait)) operand = yield->getOperand();
            if (operand) scan(operand, waited);
            waited = true;
            noteWait();
            return;
        }
        if (const auto* wait = dyn_cast<DependentCoawaitExpr>(s)) {
            scan(wait->getOperand(), waited);
            waited = true;
            noteWait();
            return;
        }
        if (const auto* ret = dyn_cast<CoreturnStmt>(s)) {
            // Not its promise's call, which holds the operand again.
            if (ret->getOperand()) scan(ret->getOperand(), waited);
            return;
        }
        if (isa<CXXThisExpr>(s)) {
            if (waited) report(s->getBeginLoc(), "`this` is used after a co_await");
            return;
        }
        if (const auto* lambda = dyn_cast<LambdaExpr>(s)) {
            // A coroutine lambda is a coroutine of its own; another one runs now (its captures are uses here).
            if (isCoroutine(lambda->getCallOperator())) {
                for (const Expr* init : lambda->capture_inits())
                    if (init) scan(init, waited);
                return;
            }
            if (m_inScopeGuard && capturesThis(lambda)) m_atEnd.emplace_back(lambda, false);
            scan(lambda->getBody(), waited);
            return;
        }
        if (const auto* call = dyn_cast<CallExpr>(s)) {
            const FunctionDecl* callee = call->getDirectCallee();
            if (callee && callee->getIdentifier() && callee->getName() == "qScopeGuard") {
                const bool outer = m_inScopeGuard;
                m_inScopeGuard = true;
                scanChildren(s, waited);
                m_inScopeGuard = outer;
                return;
            }
        }
        if (const auto* branch = dyn_cast<IfStmt>(s)) {
            if (branch->getInit()) scan(branch->getInit(), waited);
            if (branch->getConditionVariableDeclStmt()) scan(branch->getConditionVariableDeclStmt(), waited);
            const Expr* cond = branch->getCond();
            scan(cond, waited);
            bool inThen = aliveWhenTrue(cond) ? false : waited;
            bool inElse = aliveWhenFalse(cond) ? false : waited;
            scan(branch->getThen(), inThen);
            if (branch->getElse()) scan(branch->getElse(), inElse);
            const bool thenExits = exits(branch->getThen());
            const bool elseExits = branch->getElse() && exits(branch->getElse());
            if (thenExits && elseExits) waited = false;
            else if (thenExits) waited = inElse;
            else if (elseExits) waited = inThen;
            else waited = inThen || inElse;
            return;
        }
        // The right operand of an assignment is evaluated first.
        if (const auto* op = dyn_cast<BinaryOperator>(s); op && op->isAssignmentOp()) {
            scan(op->getRHS(), waited);
            scan(op->getLHS(), waited);
            return;
        }
        if (const auto* op = dyn_cast<CXXOperatorCallExpr>(s); op && op->isAssignmentOp() && op->getNumArgs() == 2) {
            scan(op->getArg(1), waited);
            scan(op->getArg(0), waited);
            return;
        }
        if (const auto* op = dyn_cast<BinaryOperator>(s)) {
            if (op->getOpcode() == BO_LAnd || op->getOpcode() == BO_LOr) {
                scan(op->getLHS(), waited);
                const bool checked = op->getOpcode() == BO_LAnd ? aliveWhenTrue(op->getLHS()) : aliveWhenFalse(op->getLHS());
                bool right = checked ? false : waited;
                scan(op->getRHS(), right);
                waited = waited || right;
                return;
            }
        }
        if (const auto* choice = dyn_cast<ConditionalOperator>(s)) {
            scan(choice->getCond(), waited);
            bool yes = aliveWhenTrue(choice->getCond()) ? false : waited;
            bool no = aliveWhenFalse(choice->getCond()) ? false : waited;
            scan(choice->getTrueExpr(), yes);
            scan(choice->getFalseExpr(), no);
            waited = yes || no;
            return;
        }
        if (const auto* attempt = dyn_cast<CXXTryStmt>(s)) {
            const bool before = waited;
            scan(attempt->getTryBlock(), waited);
            // A handler starts after any wait of the block (or before all of them).
            bool any = waited;
            bool after = exits(attempt->getTryBlock()) ? false : waited;
            for (unsigned i = 0; i < attempt->getNumHandlers(); ++i) {
                bool inHandler = any || before;
                scan(attempt->getHandler(i)->getHandlerBlock(), inHandler);
                if (!exits(attempt->getHandler(i)->getHandlerBlock())) after = after || inHandler;
            }
            waited = after;
            return;
        }
        if (const auto* loop = dyn_cast<CXXForRangeStmt>(s)) {
            // The range is evaluated once.
            if (loop->getInit()) scan(loop->getInit(), waited);
            scan(loop->getRangeInit(), waited);
            const bool before = waited;
            scan(loop->getLoopVarStmt(), waited);
            scan(loop->getBody(), waited);
            if (waited && !before) {
                scan(loop->getLoopVarStmt(), waited);
                scan(loop->getBody(), waited);
            }
            return;
        }
        if (isa<ForStmt>(s) || isa<WhileStmt>(s) || isa<DoStmt>(s)) {
            scanLoop(s, waited);
            return;
        }
        scanChildren(s, waited);
    }

    // A scope guard's lambda made before a wait runs after it.
    void noteWait() {
        for (auto& entry : m_atEnd) entry.second = true;
    }

    DiagnosticsEngine& m_diagnostics;
    unsigned m_diagnostic;
    std::set<unsigned>& m_reported;
    bool m_inScopeGuard = false;
    std::vector<std::pair<const LambdaExpr*, bool>> m_atEnd;
};

class OwnerVisitor : public RecursiveASTVisitor<OwnerVisitor> {
public:
    OwnerVisitor(CompilerInstance& ci, const ProjectCode& project, std::vector<std::string> paths,
                 std::vector<std::string> skipped)
        : m_ci(ci), m_project(project), m_paths(std::move(paths)), m_skipped(std::move(skipped)) {
        auto& d = ci.getDiagnostics();
        m_useDiagnostic = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "%0, when its owner may be gone: make `const OwnerGuard self(this)` (core/owner_guard.h) before the "
            "wait and check it (`if (!self) co_return`) before touching the owner. What must happen also when "
            "the owner is gone (a write, its toast) takes its services and the toast context before the first wait");
        m_captureDiagnostic = d.getCustomDiagID(
            DiagnosticsEngine::Error,
            "a coroutine lambda captures %0 by reference, which may be gone when it resumes: capture a copy, a "
            "pointer to a service, or an OwnerGuard of the owner (core/owner_guard.h), or pass them as arguments");
    }

    bool shouldVisitTemplateInstantiations() const { return true; }
    bool shouldVisitLambdaBodies() const { return true; }

    bool VisitFunctionDecl(FunctionDecl* f) {
        const auto* method = dyn_cast<CXXMethodDecl>(f);
        if (!method || method->isStatic() || method->getParent()->isLambda()) return true;
        if (isRegistryService(method->getParent())) return true;
        if (!isCoroutine(f) || !applies(f->getLocation())) return true;
        OwnerRule(m_ci.getDiagnostics(), m_useDiagnostic, m_reported).run(cast<CoroutineBodyStmt>(f->getBody()));
        return true;
    }

    bool VisitLambdaExpr(LambdaExpr* lambda) {
        const CXXMethodDecl* call = lambda->getCallOperator();
        if (!isCoroutine(call) || !applies(lambda->getBeginLoc())) return true;
        bool capturesThis = false;
        for (const LambdaCapture& capture : lambda->captures()) {
            if (capture.capturesThis()) {
                capturesThis = capture.getCaptureKind() == LCK_This;
            } else if (capture.capturesVariable() && capture.getCaptureKind() == LCK_ByRef) {
                if (!m_reported.insert(capture.getLocation().getRawEncoding()).second) continue;
                m_ci.getDiagnostics().Report(capture.getLocation(), m_captureDiagnostic)
                    << (std::string("`") + capture.getCapturedVar()->getName().str() + "`");
            }
        }
        const auto* enclosing = dyn_cast_or_null<CXXMethodDecl>(lambda->getLambdaClass()->getParent()->getNonClosureAncestor());
        if (capturesThis && !(enclosing && isRegistryService(enclosing->getParent())))
            OwnerRule(m_ci.getDiagnostics(), m_useDiagnostic, m_reported).run(cast<CoroutineBodyStmt>(call->getBody()));
        return true;
    }

private:
    bool applies(SourceLocation loc) const {
        if (m_paths.empty() || !m_project.contains(loc)) return false;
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

    CompilerInstance& m_ci;
    const ProjectCode& m_project;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_skipped;
    unsigned m_useDiagnostic = 0;
    unsigned m_captureDiagnostic = 0;
    std::set<unsigned> m_reported;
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
                m_owners.TraverseDecl(decl);
            }
        return true;
    }

private:
    ProjectCode m_project;
    ReturnVisitor m_visitor;
    OwnerVisitor m_owners;
};

class ReturnCheckAction : public PluginASTAction {
protected:
    std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance& ci, llvm::StringRef) override {
        return std::make_unique<ReturnConsumer>(ci, m_ownerPaths, m_skipped);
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
