// The export centre screen, module "export".
export { ExportCenterScreen } from "./ExportCenterScreen";
