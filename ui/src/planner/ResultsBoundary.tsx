import { Component, type ReactNode } from "react";

/**
 * Keeps a failure while drawing a plan's results inside the results area: the failure is logged and
 * `fallback` shown until the next plan arrives (a new `resetKey`).
 */
export class ResultsBoundary extends Component<
  { resetKey: unknown; fallback: ReactNode; children: ReactNode },
  { failedFor: unknown; failed: boolean }
> {
  state = { failedFor: undefined as unknown, failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error("Failed to show dive plan:", error);
    this.setState({ failedFor: this.props.resetKey });
  }

  componentDidUpdate() {
    if (this.state.failed && this.state.failedFor !== undefined && this.state.failedFor !== this.props.resetKey)
      this.setState({ failed: false, failedFor: undefined });
  }

  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}
