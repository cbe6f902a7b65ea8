// The settings and security center screens.
export { SettingsScreen } from "./preferences/SettingsScreen";
export { SecurityCenterScreen } from "./security/SecurityCenterScreen";
