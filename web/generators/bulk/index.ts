// The bulk generator screen and its color strategies.
export { BulkGeneratorScreen } from "./BulkGeneratorScreen";
export { generateBulkColors, randomHexList, type BulkOptions, type BulkStrategy } from "./bulkStrategies";
export { namedColorTable, type NamedColor } from "./namedColors";
