import { Component, type ErrorInfo, type ReactNode } from "react";
import { Bug, House, RefreshCw, TriangleAlert } from "lucide-react";
import { BRAND, recordAudit, useStudio } from "@/store";
import { Button } from "@/shell/ui";
import { buildCrashReport, describeThrown, makeErrorId } from "./crashReport";

interface ErrorBoundaryProps {
  children: ReactNode;
}

interface ErrorBoundaryState {
  hasError: boolean;
  error: unknown;
  errorInfo: ErrorInfo | null;
  errorId: string;
}

function reloadPage(): void {
  window.location.reload();
}

/** Catches render failures anywhere below and shows the crash screen. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { hasError: false, error: null, errorInfo: null, errorId: "" };

  static getDerivedStateFromError(error: unknown): Partial<ErrorBoundaryState> {
    return { hasError: true, error, errorId: makeErrorId() };
  }

  override componentDidCatch(error: unknown, errorInfo: ErrorInfo): void {
    console.error("[ErrorBoundary] Caught:", error, errorInfo);
    this.setState({ errorInfo });
    const detail = `CRASH: ${describeThrown(error).message} [${this.state.errorId}]`;
    try {
      recordAudit("app.exit", detail).catch(() => undefined);
    } catch {
      // A failed audit write does not change the crash screen.
    }
  }

  handleReload = (): void => {
    reloadPage();
  };

  handleGoHome = (): void => {
    try {
      useStudio.getState().setActiveModule("dashboard");
      this.setState({ hasError: false, error: null, errorInfo: null });
    } catch {
      reloadPage();
    }
  };

  handleCopyReport = (): void => {
    const { error, errorId, errorInfo } = this.state;
    if (error == null) return;
    const report = buildCrashReport({
      errorId,
      error,
      componentStack: errorInfo?.componentStack,
      userAgent: typeof navigator === "undefined" ? null : navigator.userAgent,
    });
    const clipboard = typeof navigator === "undefined" ? undefined : navigator.clipboard;
    if (!clipboard?.writeText) return;
    clipboard.writeText(report).then(
      () => window.alert(`Crash report copied to clipboard. Send it to ${BRAND.supportEmail}`),
      () => undefined,
    );
  };

  override render(): ReactNode {
    if (!this.state.hasError) return this.props.children;
    const { error, errorId } = this.state;
    return (
      <div
        data-slot="crash-screen"
        className="flex h-screen w-full items-center justify-center bg-background p-8 text-foreground"
      >
        <div className="flex max-w-lg flex-col items-center text-center">
          <div className="mb-5 flex size-16 items-center justify-center rounded-full bg-destructive/20">
            <TriangleAlert className="size-8 text-destructive" />
          </div>
          <h1 className="text-xl font-bold">Something went wrong</h1>
          <p className="mt-2 text-sm text-muted-foreground">
            {BRAND.product} encountered an unexpected error. Your encrypted data is safe — nothing
            has been lost.
          </p>
          <p className="mt-3 text-[11px] text-muted-foreground">
            Error ID: <span data-slot="crash-error-id" className="font-mono">{errorId}</span>
          </p>
          {error != null && (
            <div className="mt-4 w-full rounded-lg border bg-card p-3 text-left">
              <div className="text-[10px] tracking-wider text-muted-foreground uppercase">
                Error message
              </div>
              <div data-slot="crash-error-message" className="mt-1 font-mono text-xs break-all text-destructive">
                {describeThrown(error).message}
              </div>
            </div>
          )}
          <div className="mt-6 flex flex-wrap justify-center gap-2">
            <Button data-action="reload" onClick={this.handleReload}>
              <RefreshCw /> Reload app
            </Button>
            <Button data-action="go-home" variant="outline" onClick={this.handleGoHome}>
              <House /> Back to dashboard
            </Button>
            <Button data-action="copy-report" variant="outline" onClick={this.handleCopyReport}>
              <Bug /> Copy crash report
            </Button>
          </div>
          <p className="mt-8 text-[10px] text-muted-foreground">
            {BRAND.copyright} · Contact {BRAND.supportEmail} with the error ID above.
          </p>
        </div>
      </div>
    );
  }
}
