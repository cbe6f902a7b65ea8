// The history screen.
export { HistoryScreen } from "./HistoryScreen";
