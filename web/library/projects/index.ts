// The projects screen.
export { ProjectsScreen } from "./ProjectsScreen";
