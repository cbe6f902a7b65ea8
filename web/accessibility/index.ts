// The accessibility checker screen.
export { AccessibilityCheckerScreen } from "./AccessibilityCheckerScreen";
export { suggestAccessibleColor, type SuggestionDirection } from "./suggestAccessibleColor";
