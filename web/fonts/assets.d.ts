// The bundler turns a "?url" import into the emitted file's public URL.
declare module "*.woff2?url" {
  const url: string;
  export default url;
}

// A "?inline" import is the file itself as a data URL.
declare module "*.woff2?inline" {
  const dataUrl: string;
  export default dataUrl;
}
