// Demo depth shader
float4 PS_Depth() : SV_Target { return 0; }
