// The brand kit builder screen.
export { BrandKitBuilderScreen } from "./BrandKitBuilderScreen";
export { brandColorRoles, brandFontOptions, type BrandColorRole } from "./brandTables";
