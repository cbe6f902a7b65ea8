export const start = () => "pigmora";
