// Keeps a failing side-panel view from taking the whole window down: the
// panel shows what went wrong and the rest of the window keeps working.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { t, useLang } from "../../i18n";
import { errorText } from "../../host/error-text";
import "./error-boundary.css";

export interface PanelErrorBoundaryProps {
  /** Names the panel in the message and the console line. */
  label: string;
  children?: ReactNode;
}

interface PanelErrorBoundaryState {
  error: unknown;
  failed: boolean;
}

function PanelRenderError(props: { label: string; error: unknown }) {
  useLang();
  return (
    <div className="panel-render-error" role="alert">
      {t("panel.renderError", { panel: props.label })}: {errorText(props.error)}
    </div>
  );
}

/** Stays failed until it is recreated (give it a new `key` to retry the view). */
export class PanelErrorBoundary extends Component<PanelErrorBoundaryProps, PanelErrorBoundaryState> {
  override state: PanelErrorBoundaryState = { error: undefined, failed: false };

  static getDerivedStateFromError(error: unknown): PanelErrorBoundaryState {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`[panel:${this.props.label}] render error`, error, info.componentStack);
  }

  override render(): ReactNode {
    if (this.state.failed) return <PanelRenderError label={this.props.label} error={this.state.error} />;
    return this.props.children;
  }
}
