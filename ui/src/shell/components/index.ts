export { Button, type ButtonProps, type ButtonVariant } from "./Button";
export { TextField, type TextFieldProps } from "./TextField";
export { Select, type SelectProps, type SelectOption } from "./Select";
export { Switch, type SwitchProps } from "./Switch";
export { Card, type CardProps } from "./Card";
export { Badge, type BadgeKind } from "./Badge";
export { Tabs, type TabItem, type TabsProps } from "./Tabs";
export { Spinner } from "./Spinner";
export { ComingSoon } from "./ComingSoon";
