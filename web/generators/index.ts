// The generator screens.
export { ColorGeneratorScreen } from "./ColorGeneratorScreen";
export { ContrastBadge } from "./ContrastBadge";
export { harmonyRuleOptions, type HarmonyRuleOption } from "./harmonyRules";
export { SHUFFLE_PAINTED_MARK, SHUFFLE_START_MARK } from "./spaceShuffle";
export { BulkGeneratorScreen } from "./bulk";
