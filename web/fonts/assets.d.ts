// The bundler turns a "?url" import into the emitted file's public URL.
declare module "*.woff2?url" {
  const url: string;
  export default url;
}
